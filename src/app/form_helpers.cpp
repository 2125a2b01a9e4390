// The small routines every handler of the window shares.
#include <QByteArray>

#include "app/form.h"
#include "app/request_log.h"
#include "codec/integer_text.h"
#include "link/errors.h"

// Only kv::UserError is caught, and its message goes through kv::ErrorBoxText before the box is
// shown; any other exception leaves Guard and the handler that raised it.
void TForm1::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const kv::UserError& error) {
    messages_.showError(QString::fromStdString(kv::ErrorBoxText(error.message)));
  }
}

// The text goes through UTF-8 into kv::ParseInteger; when that gives no value, as for text it
// cannot read, the original text is put into the ConversionError message.
std::int32_t TForm1::IntOf(const QString& text) const {
  const std::string raw = text.toStdString();
  if (const auto value = kv::ParseInteger(raw)) return *value;
  throw kv::ConversionError(kv::InvalidIntegerMessage(raw));
}

std::string TForm1::Bytes(const QString& text) {
  // The length comes from the QByteArray, so a zero byte inside the text is kept in the frame.
  const QByteArray latin1 = text.toLatin1();
  return std::string(latin1.constData(), static_cast<std::size_t>(latin1.size()));
}

// The size is passed explicitly, so zero bytes in a reply become characters instead of ending the
// text.
QString TForm1::Text(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void TForm1::ClearDisplays() {
  Edit8->clear();
  Memo10->clear();
}

bool TForm1::SerialSelected() const { return ComboBox2->ItemIndex() == kSerialLinkItem; }

bool TForm1::TcpSelected() const { return ComboBox2->ItemIndex() == kTcpLinkItem; }

// Only the serial item is tested: with the TCP item or no item selected, the frame goes to the TCP
// connection.
void TForm1::SendFrame(const std::string& frame) {
  // A link that is not open drops the frame; the reply time-out tells the operator.
  if (SerialSelected())
    Comm1.write(frame);
  else
    ClientSocket1.sendText(frame);
}

void TForm1::RecordRequest(kv::RequestKind pendingRequest, kv::Timeout timeoutKind,
                           bool setInterval) {
  // The old kind is logged before it is overwritten, so the log shows which pending request a new
  // send replaced.
  qCDebug(lcRequest).noquote() << "pending request" << kv::CodeOf(Request.PendingRequest) << "->"
                               << kv::CodeOf(pendingRequest)
                               << "(" +
                                      QString::fromStdString(kv::DescribeRequest(pendingRequest)) +
                                      ")"
                               << "sent, time-out kind" << kv::CodeOf(timeoutKind);
  Request.PendingRequest = pendingRequest;
  Request.TimeoutKind = timeoutKind;
  if (setInterval) Timer3.setInterval(kReplyTimeout);
  Timer3.start();  // already running: the countdown of the earlier request goes on
}

void TForm1::clearPendingRequest(const char* why) {
  qCDebug(lcRequest).noquote() << "pending request" << kv::CodeOf(Request.PendingRequest)
                               << "-> 0:" << why;
  Request.PendingRequest = kv::RequestKind::None;
}

void TForm1::ShowMessage(const QString& text) { messages_.showMessage(text); }

void TForm1::SetSocketActive(bool active) {
  // The guard lowers the depth again even when setActive throws, so the depth is above zero only
  // during this call.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } inCall(socketCallDepth_);
  // Each activation raises the count before connecting; an event posted under the earlier count,
  // say 3, is dropped once it is 4.
  if (active) ++socketConnection_;
  ClientSocket1.setActive(active);
}
