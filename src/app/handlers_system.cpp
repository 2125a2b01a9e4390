// Handlers of the "System Parameter" page's gateway commands and the decoder of the system
// query's reply.
#include "app/form.h"
#include "codec/integer_text.h"
#include "gateway/system_frames.h"
#include "gateway/system_reply.h"
#include "link/errors.h"

namespace {

constexpr kv::Millis kRs485CloseDelay = 2000;  // lets the gateway answer before the port closes

}  // namespace

void TForm1::Button23Click() {
  RunCommand([] { return kv::gw::SystemQueryFrame(); }, {.request = kv::RequestKind::SystemQuery});
}

void TForm1::Button24Click() {
  RunCommand([this] { return kv::gw::WorkingModeFrame(ComboBox7->ItemIndex()); },
             {.request = kv::RequestKind::Setting});
}

void TForm1::Button29Click() {
  RunCommand([this] { return kv::gw::SlaveAddressFrame(IntOf(Edit14->text())); },
             {.request = kv::RequestKind::Setting});
}

void TForm1::Button27Click() {
  RunCommand([this] { return kv::gw::PollingIntervalFrame(IntOf(Edit6->text())); },
             {.request = kv::RequestKind::Setting});
}

void TForm1::Button9Click() {
  RunCommand([this] { return kv::gw::Rs485Frame(ComboBox8->ItemIndex(), ComboBox9->ItemIndex()); },
             {.request = kv::RequestKind::Setting});
  // The new RS485 settings make the open port useless; it closes whichever link is selected.
  Timer4.setInterval(kRs485CloseDelay);
  Timer4.start();
}

void TForm1::Button30Click() {
  RunCommand([] { return kv::gw::ParameterResetFrame(); }, {.request = kv::RequestKind::Setting});
}

// The two hot spots send without showing what they sent.
void TForm1::Label8DblClick() {
  RunCommand([] { return kv::gw::HotSpotFrame(0); },
             {.request = kv::RequestKind::Setting, .shown = CommandOptions::Shown::Not});
}

void TForm1::Label16DblClick() {
  RunCommand([] { return kv::gw::HotSpotFrame(1); },
             {.request = kv::RequestKind::Setting, .shown = CommandOptions::Shown::Not});
}

// The factory command: both numbers are converted before anything changes, the displays are
// written only after the send, and no request is recorded.
void TForm1::Button60Click() {
  RunCommand(
      [this] {
        const std::int32_t serialNumber = IntOf(PCBSN->text());
        const std::int32_t inspector = IntOf(JIANZHI->Text());
        return kv::gw::FactoryFrame(serialNumber, inspector);
      },
      {.displays = CommandOptions::Displays::WrittenAfterSend, .intoTxFrame = false});
}

void TForm1::Edit14Change() { Edit18->setText(Edit14->text()); }

void TForm1::DecodeSystemReply() {
  const kv::gw::SystemReply reply = kv::gw::DecodeSystemReply(Request.RxText);
  if (reply.baudIndex) ComboBox8->SetItemIndex(*reply.baudIndex);
  if (reply.parityIndex) ComboBox9->SetItemIndex(*reply.parityIndex);
  if (reply.workingMode) ComboBox7->SetItemIndex(*reply.workingMode);
  if (reply.slaveAddress) Edit14->setText(Text(*reply.slaveAddress));  // mirrored into Edit18
  if (reply.pollingInterval) Edit6->setText(Text(*reply.pollingInterval));
  // What was decoded before the failing field stays shown.
  if (reply.failure)
    throw kv::ConversionError(kv::InvalidIntegerMessage(Text(reply.failure->text).toStdString()));
}
