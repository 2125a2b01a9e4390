/*
 * Builds the window the way the program does and drives it as an operator would. Construction
 * assembles it from the clock, links, message sink and launcher it owns, and the helpers click its
 * buttons. Afterwards they read back the window's state, its traffic log and the recorded boxes.
 * UnexpectedBoxes and Boxes turn boxes into "message: " or "error: " strings for comparison.
 */
#include "faults/real_window.h"

#include <algorithm>
#include <utility>

#include "support/form_fixture.h"
#include "support/wait_until.h"

namespace kv::test {

namespace {

std::unique_ptr<WindowAssembly> Assemble(WindowAssembly::Parts parts) {
  // Widgets can be created only once the Qt application object exists.
  EnsureQtApplication();
  return std::make_unique<WindowAssembly>(std::move(parts));
}

}  // namespace

// The members passed in are declared before window_, and log and form after it, so each exists
// before anything uses it.
RealWindow::RealWindow()
    : window_(Assemble({clock, serial, tcp, messages, launcher, QString("/opt/kv730r"), '.'})),
      log(window_->traffic()),
      form(&window_->form()) {
  form->Edit2->setText("127.0.0.1");  // never the window's default address
  form->show();
}

RealWindow::~RealWindow() = default;

void RealWindow::selectLink(int position) {
  form->ComboBox2->SetItemIndex(position);
  // The change handler is called after setting the index so that the window switches links as it
  // would on an operator's choice.
  form->ComboBox2Change();
}

::testing::AssertionResult RealWindow::openSerial(const std::string& path) {
  selectLink(0);
  form->SPREALCOM->SetText(QString::fromStdString(path));
  // Errors are counted before the click, so only boxes raised by this opening fail it.
  const std::size_t errorsBefore = std::size_t(messages.errors().size());
  form->Button1->click();
  if (std::size_t(messages.errors().size()) != errorsBefore)
    return ::testing::AssertionFailure()
           << "opening " << path << ": " << messages.errors().join('|').toStdString();
  // An opening that raises no box still fails unless the port is marked open and Button1 reads
  // "close".
  if (!form->SerialOpen || form->Button1->text() != "close")
    return ::testing::AssertionFailure() << path << " is not shown open";
  return ::testing::AssertionSuccess();
}

void RealWindow::closeSerial() {
  // Button1 toggles, so clicking only while open keeps a closed port from being opened.
  if (form->SerialOpen) form->Button1->click();
}

void RealWindow::startConnecting(quint16 port) {
  selectLink(1);
  form->Edit2->setText("127.0.0.1");
  form->Edit34->setText(QString::number(port));
  form->Button8->click();
}

::testing::AssertionResult RealWindow::connectTcp(quint16 port) {
  startConnecting(port);
  if (!WaitUntil([&] { return form->Label146->text() == "connected"; }, kWaitMs))
    return ::testing::AssertionFailure()
           << "not connected to " << port << ": " << form->Label146->text().toStdString();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RealWindow::linkCheckSucceeds() {
  // Button23 becoming enabled again is how a good decoded reply is seen. It is re-enabled
  // afterwards whatever the outcome, so later steps find it usable.
  form->Button23->setEnabled(false);  // enabled again only by a good link-check reply
  form->Button6->click();
  const bool decoded = WaitUntil([&] { return form->Button23->isEnabled() && settled(); }, kWaitMs);
  form->Button23->setEnabled(true);
  // A reply containing "QV:" is not enough: no request may still be pending and no time-out may be
  // recorded.
  if (!decoded || form->Request.RxText.find("QV:") == std::string::npos ||
      form->Request.PendingRequest != RequestKind::None ||
      form->Request.TimeoutKind != Timeout::None)
    return ::testing::AssertionFailure() << "no good link-check reply decoded; received: "
                                         << form->Memo10->toPlainText().left(80).toStdString()
                                         << "; pending " << CodeOf(form->Request.PendingRequest);
  return ::testing::AssertionSuccess();
}

bool RealWindow::settled() const {
  // All three must be idle; any one still running means part of an exchange is under way.
  return !form->Timer3.enabled() && !form->Timer2.enabled() && !form->Gate.held();
}

std::vector<const TrafficEntry*> RealWindow::receivedEntries() const {
  std::vector<const TrafficEntry*> entries;
  // Pointers into the log's own entries, in log order.
  for (const TrafficEntry& entry : log.entries())
    if (entry.direction == Direction::Received) entries.push_back(&entry);
  return entries;
}

std::size_t RealWindow::receivedBytes() const {
  std::size_t total = 0;
  for (const TrafficEntry* entry : receivedEntries()) total += entry->bytes.size();
  return total;
}

namespace {

bool IsError(const RecordingMessageSink::Entry& entry) {
  return entry.kind == RecordingMessageSink::Kind::Error;
}

QString BoxText(const RecordingMessageSink::Entry& entry) {
  return QString(IsError(entry) ? "error: " : "message: ") + entry.text;
}

}  // namespace

QStringList UnexpectedBoxes(const RecordingMessageSink& sink,
                            const std::vector<QRegularExpression>& allowedMessages,
                            const std::vector<QRegularExpression>& allowedErrors) {
  QStringList unexpected;
  for (const RecordingMessageSink::Entry& entry : sink.entries) {
    // Each box is matched only against the patterns of its own kind; with an empty list, every box
    // of that kind is unexpected.
    const auto& allowed = IsError(entry) ? allowedErrors : allowedMessages;
    const bool known =
        std::any_of(allowed.begin(), allowed.end(),
                    [&](const QRegularExpression& p) { return p.match(entry.text).hasMatch(); });
    if (!known) unexpected.push_back(BoxText(entry));
  }
  return unexpected;
}

QRegularExpression ConversionErrorPattern() {
  // Anchors make the pattern cover the whole text, and the option lets the quoted field hold a
  // line break; "'x' is not a valid integer value." matches.
  return QRegularExpression(R"(\A'.*' is not a valid integer value\.\z)",
                            QRegularExpression::DotMatchesEverythingOption);
}

QStringList Boxes(const RecordingMessageSink& sink) {
  QStringList boxes;
  for (const RecordingMessageSink::Entry& entry : sink.entries) boxes.push_back(BoxText(entry));
  return boxes;
}

}  // namespace kv::test
