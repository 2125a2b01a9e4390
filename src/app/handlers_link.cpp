// Handlers of the serial and TCP links, the reply intake, the decoder tick, the time-outs and
// the link check.
#include <QDir>

#include "app/form.h"
#include "app/request_log.h"
#include "gateway/link_check_reply.h"
#include "gateway/system_frames.h"
#include "link/errors.h"

namespace {

constexpr kv::Millis kSerialIntakeWait = 300;  // lets more of a reply arrive
constexpr kv::Millis kTcpIntakeWait = 500;

// Parity positions of ComboBox10; a typed text selects nothing and means no parity.
int ParityOf(int position) { return position >= 0 && position <= 2 ? position : 0; }

}  // namespace

// ---- Serial port ------------------------------------------------------------------------------

void TForm1::Button1Click() {
  if (!TakeLinkFor([this] { Button1Click(); })) return;
  if (SerialOpen) {
    SerialOpen = false;
    Button1->setText("open");
    Comm1.close();
    return;
  }
  Comm1.close();  // in case the link still holds the port
  kv::SerialSettings settings;
  settings.baudRate = IntOf(ComboBox11->Text());
  settings.parity = ParityOf(ComboBox10->ItemIndex());
  settings.portName = SPREALCOM->Text().toStdString();
  settings.outXonXoff = false;
  settings.inXonXoff = false;
  Comm1.open(settings);
  openPortName_ = settings.portName;
  // Each box switches the line its caption names.
  Comm1.setDtr(CheckBox2->isChecked());  // "COM_DTR"
  Comm1.setRts(CheckBox1->isChecked());  // "COM_RTS"
  SerialOpen = true;
  Button1->setText("close");
}

void TForm1::Timer4Timer() {
  Timer4.stop();
  SerialOpen = false;
  // "open serial", not "open": the caption shows that the RS485 command closed the port, not a
  // click.
  Button1->setText("open serial");
  Comm1.close();
}

void TForm1::Comm1Lost(const std::string& reason) {
  SerialOpen = false;
  Button1->setText("open");
  Comm1.close();
  ShowMessage(QString("The serial port %1 was lost: %2\nOpen it again once the device is back.")
                  .arg(QString::fromStdString(openPortName_), QString::fromStdString(reason)));
}

// ---- TCP client -------------------------------------------------------------------------------

void TForm1::Button8Click() {
  if (!TakeLinkFor([this] { Button8Click(); })) return;
  ClientSocket1.setAddress(Edit2->text().toStdString());
  ClientSocket1.setPort(IntOf(Edit34->text()));
  if (!ClientSocket1.active()) SetSocketActive(true);
}

void TForm1::Button11Click() {
  if (!TakeLinkFor([this] { Button11Click(); })) return;
  if (ClientSocket1.active()) SetSocketActive(false);
  Label146->setText("disconnected state");
}

void TForm1::ClientSocket1Connecting() { Label146->setText("connecting!"); }

void TForm1::ClientSocket1Connect() { Label146->setText("connected"); }

void TForm1::ClientSocket1Disconnect() {
  Label146->setText("already disconnected");
  SetSocketActive(false);
}

void TForm1::ClientSocket1Error(int errorCode) {
  Label146->setText("connection failed");
  throw kv::SocketError("Asynchronous socket error " + std::to_string(errorCode));
}

void TForm1::Button14Click() { launcher_.open(QDir(programDir_).filePath("VXLINK.EXE")); }

// ---- Reply intake -----------------------------------------------------------------------------

void TForm1::Comm1ReceiveData(const std::string& chunk) {
  // A chunk with a later one already waiting behind it would be replaced before anyone could
  // see it; taking each in after its own wait would keep a flood going for minutes.
  if (serialChunksWaiting_ > 0) return;
  // The wait defers this intake and every program event behind it; the window stays live.
  Gate.holdThen(kSerialIntakeWait, [this, chunk] {
    Guard([&] {
      kv::StoreSerialChunk(Request, chunk);
      takeIn();
    });
  });
}

void TForm1::ClientSocket1Read() {
  if (ClientSocket1.bytesAvailable() == 0) return;  // an earlier intake took it already
  Gate.holdThen(kTcpIntakeWait, [this] {
    Guard([&] {
      // A job that took the link since this read event was posted reads its own replies.
      if (tcpEnginePort_.attached()) return;
      // Bounded per intake; the client reports the rest with a further read event.
      const std::string text = ClientSocket1.receiveText(kv::kTcpIntakeLimit);
      if (text.empty()) return;  // an earlier intake already took it
      kv::StoreTcpText(Request, text);
      if (!TcpSelected()) return;  // stored, not shown
      takeIn();
    });
  });
}

void TForm1::takeIn() {
  const kv::RequestKind pending = Request.PendingRequest;
  const kv::IntakeAction action = kv::IntakeActionFor(pending);
  Memo10->setPlainText(Text(kv::ReceiveDisplayText(Request, pending)));
  Timer3.stop();
  if (action.clearPending) clearPendingRequest("reply taken in");
  if (action.startDecoder) Timer2.start();
}

void TForm1::Timer2Timer() {
  Timer2.stop();
  switch (Request.PendingRequest) {
    case kv::RequestKind::HartCommand0: DecodeIdentityReply(); break;
    case kv::RequestKind::LinkCheck:
      clearPendingRequest("link check decoded");
      Request.TimeoutKind = kv::Timeout::None;
      DecodeLinkCheckReply();
      break;
    case kv::RequestKind::HartCommand3: DecodeDynamicVariablesReply(); break;
    case kv::RequestKind::SystemQuery:
      DecodeSystemReply();  // stays pending: a later chunk is decoded again
      break;
    case kv::RequestKind::ChannelQuery: DecodeChannelReply(); break;
    case kv::RequestKind::None:
    case kv::RequestKind::HartManual:
    case kv::RequestKind::Setting:
    case kv::RequestKind::ModbusTest: break;  // no decoder
  }
}

void TForm1::Timer3Timer() {
  Timer3.stop();
  qCDebug(lcRequest) << "time-out of kind" << kv::CodeOf(Request.TimeoutKind)
                     << "with pending request" << kv::CodeOf(Request.PendingRequest);
  const kv::TimeoutRow row = kv::RowOf(Request.TimeoutKind);
  if (row.note) Label68->setText(Text(std::string(*row.note)));
  if (row.message) ShowMessage(Text(std::string(*row.message)));
}

// ---- Link check -------------------------------------------------------------------------------

void TForm1::Button6Click() {
  RunCommand([] { return kv::gw::LinkCheckFrame(); }, {.request = kv::RequestKind::LinkCheck});
}

void TForm1::DecodeLinkCheckReply() {
  if (!kv::gw::DecodeLinkCheckReply(Request.RxText).valid) return;
  for (QPushButton* button : {Button16, Button21, Button24, Button29, Button27, Button9, Button7,
                              Button10, Button17, Button18, Button12, Button31, Button23})
    button->setEnabled(true);
}
