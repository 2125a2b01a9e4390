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
  ClearDisplays();
  TxFrame = kv::gw::SystemQueryFrame();
  Edit8->setText(Text(TxFrame));
  SendFrame(TxFrame);
  RecordRequest(kv::RequestKind::SystemQuery, kv::Timeout::Query);
}

void TForm1::Button24Click() {
  ClearDisplays();
  TxFrame = kv::gw::WorkingModeFrame(ComboBox7->ItemIndex());
  Edit8->setText(Text(TxFrame));
  SendFrame(TxFrame);
  RecordRequest(kv::RequestKind::Setting, kv::Timeout::Set);
}

void TForm1::Button29Click() {
  ClearDisplays();
  TxFrame = kv::gw::SlaveAddressFrame(IntOf(Edit14->text()));
  Edit8->setText(Text(TxFrame));
  SendFrame(TxFrame);
  RecordRequest(kv::RequestKind::Setting, kv::Timeout::Set);
}

void TForm1::Button27Click() {
  ClearDisplays();
  TxFrame = kv::gw::PollingIntervalFrame(IntOf(Edit6->text()));
  Edit8->setText(Text(TxFrame));
  SendFrame(TxFrame);
  RecordRequest(kv::RequestKind::Setting, kv::Timeout::Set);
}

void TForm1::Button9Click() {
  ClearDisplays();
  TxFrame = kv::gw::Rs485Frame(ComboBox8->ItemIndex(), ComboBox9->ItemIndex());
  Edit8->setText(Text(TxFrame));
  SendFrame(TxFrame);
  RecordRequest(kv::RequestKind::Setting, kv::Timeout::Set);
  // The new RS485 settings make the open port useless; it closes whichever link is selected.
  Timer4.setInterval(kRs485CloseDelay);
  Timer4.start();
}

void TForm1::Button30Click() {
  ClearDisplays();
  TxFrame = kv::gw::ParameterResetFrame();
  Edit8->setText(Text(TxFrame));
  SendFrame(TxFrame);
  RecordRequest(kv::RequestKind::Setting, kv::Timeout::Set);
}

// The two hot spots send without showing what they sent.
void TForm1::Label8DblClick() {
  ClearDisplays();
  TxFrame = kv::gw::HotSpotFrame(0);
  SendFrame(TxFrame);
  RecordRequest(kv::RequestKind::Setting, kv::Timeout::Set);
}

void TForm1::Label16DblClick() {
  ClearDisplays();
  TxFrame = kv::gw::HotSpotFrame(1);
  SendFrame(TxFrame);
  RecordRequest(kv::RequestKind::Setting, kv::Timeout::Set);
}

// The factory command: both numbers are converted before anything changes, the displays are
// written only after the send, and no request is recorded.
void TForm1::Button60Click() {
  const std::int32_t serialNumber = IntOf(PCBSN->text());
  const std::int32_t inspector = IntOf(JIANZHI->Text());
  const std::string frame = kv::gw::FactoryFrame(serialNumber, inspector);
  SendFrame(frame);
  Edit8->setText(Text(frame));
  Memo10->clear();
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
  if (reply.failure) throw kv::ConversionError(kv::InvalidIntegerMessage(Text(reply.failure->text).toStdString()));
}
