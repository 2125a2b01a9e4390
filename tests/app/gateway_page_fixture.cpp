/*
 * Drives the "Gateway" page through the whole window against a simulated gateway. The constructor
 * builds the page and routes its file paths, apply confirmation and clock to fixture fields, which
 * tests set before clicking a button. serveUntil plays the wire: it answers each frame the window
 * wrote with `reply` (the simulator unless a test replaces it), then checks its condition, then
 * advances the fake clock. serveJob, serveFrames and read are built on it. The remaining helpers
 * turn the page's tables and list into strings and setting paths that tests can compare.
 */
#include "app/gateway_page_fixture.h"

#include <QFile>

#include "config/config_file.h"

namespace kv::test {

namespace {

// Both in milliseconds: the fake clock moves 10 ms per round, and 120000 ms ends serving after at
// most 12001 rounds.
constexpr Millis kStep = 10;
constexpr Millis kServeLimit = 120000;

}  // namespace

GatewayPageTest::GatewayPageTest() {
  page = form->EnsureGatewayPage();
  // The lambdas read the fields when called, not when made, so a test may set openPath, savePath
  // or answer at any time before the click.
  page->askOpenPath = [this] { return openPath; };
  page->askSavePath = [this] { return savePath; };
  page->askReportPath = [this] { return reportPath; };
  // Each apply confirmation is kept for inspection; the page receives `answer`, where nullopt
  // means the dialog was not confirmed.
  page->confirmApply = [this](const ApplyQuestion& question) {
    questions.push_back(question);
    return answer;
  };
  page->now = [this] { return at; };
  // The default answers every frame from the simulator; a test can swap in its own `reply` to
  // model a gateway that answers differently.
  reply = [this](const std::string& frame) { return simReply(frame); };
}

void GatewayPageTest::openLink(bool serialLink) {
  if (serialLink) return openSerial();
  selectLink(TForm1::kTcpLinkItem);
  connectTcp();
}

std::vector<std::string>& GatewayPageTest::sent() {
  // The frames written so far on the link the window has selected: the serial port's writes or the
  // TCP socket's send buffer.
  return form->SerialSelected() ? serial.writes : tcp.sentBuf;
}

std::optional<std::string> GatewayPageTest::simReply(const std::string& frame) {
  const auto transport = form->SerialSelected() ? sim::Transport::Serial : sim::Transport::Tcp;
  // The simulator takes the time in seconds, so the fake clock's milliseconds are divided by
  // 1000.0, e.g. 1500 ms becomes 1.5.
  return gateway.Handle(frame, transport, static_cast<double>(clock.now()) / 1000.0);
}

bool GatewayPageTest::serveUntil(const std::function<bool()>& done) {
  // Each round first answers every frame not yet answered, then checks `done`, then advances the
  // clock, so a condition met by a reply ends the loop without moving time.
  for (Millis t = 0; t <= kServeLimit; t += kStep) {
    // The size is checked anew each pass, so frames the window writes while handling a delivered
    // reply are answered in the same round.
    while (answered_ < sent().size()) {
      // Copied rather than referenced: delivering a reply can make the window write again, which
      // may reallocate the vector.
      const std::string frame = sent()[answered_++];
      // A nullopt reply is silence: the frame still counts as answered and nothing is delivered.
      if (const auto bytes = reply(frame)) {
        if (form->SerialSelected())
          serial.deliver(*bytes);
        else
          tcp.arrive(*bytes);
      }
    }
    if (done()) return true;
    clock.advance(kStep);
  }
  // The limit passed without `done` becoming true.
  return false;
}

::testing::AssertionResult GatewayPageTest::serveJob() {
  // A job counts as ended once the page's runner stops running, whether it finished, failed or was
  // stopped.
  if (serveUntil([&] { return !page->runner().running(); })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the job did not end; the page says: " << outcome().toStdString();
}

bool GatewayPageTest::serveFrames(std::size_t count) {
  // The target is fixed from the count before serving, so this waits for `count` more frames to be
  // written, answered or not.
  const std::size_t target = sent().size() + count;
  return serveUntil([&] { return sent().size() >= target; });
}

QString GatewayPageTest::writeText(const QByteArray& text, const QString& name) {
  const QString path = dir.filePath(name);
  QFile file(path);
  // EXPECT rather than ASSERT because the helper returns a value; a failure is recorded and the
  // path is still returned.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  return path;
}

QString GatewayPageTest::writeFile(const kv::config::ConfigFile& file, const QString& name) {
  return writeText(kv::config::WriteConfigFile(file), name);
}

void GatewayPageTest::open(const QString& path) {
  // The page asks for this path through askOpenPath when Open is clicked.
  openPath = path;
  page->GatewayOpen->click();
}

void GatewayPageTest::read() {
  page->GatewayRead->click();
  ASSERT_TRUE(serveJob());
  // These ASSERTs return only from this helper; the calling test goes on after a failure but is
  // marked failed.
  ASSERT_TRUE(outcome().startsWith("read: done")) << outcome().toStdString();
}

QStringList GatewayPageTest::listed() const {
  QStringList lines;
  for (int i = 0; i < page->GatewayDifferences->count(); ++i)
    lines << page->GatewayDifferences->item(i)->text();
  return lines;
}

QString GatewayPageTest::channelCell(int channel, std::string_view key) const {
  const ChannelTableModel* model = page->channelModel();
  const int column = model->columnOf(key);
  // An unknown key gives a negative column, which is reported here rather than read as a cell.
  EXPECT_GE(column, 0) << key;
  return model->index(channel, column).data().toString();
}

QString GatewayPageTest::systemCell(std::string_view key) const {
  const SystemTableModel* model = page->systemModel();
  return model->index(model->rowOf(key), SystemTableModel::kValueColumn).data().toString();
}

// Paths come out in table order: the system table first, then the channel table row by row,
// columns left to right.
std::vector<std::string> GatewayPageTest::highlightedPaths() const {
  std::vector<std::string> paths;
  for (const SettingTableModel* model :
       {static_cast<const SettingTableModel*>(page->systemModel()),
        static_cast<const SettingTableModel*>(page->channelModel())}) {
    for (int row = 0; row < model->rowCount(); ++row)
      for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex index = model->index(row, column);
        if (!model->highlighted(index)) continue;
        // Each highlighted cell must also be painted in the difference colour, so highlight and
        // background cannot drift apart.
        EXPECT_EQ(index.data(Qt::BackgroundRole).value<QColor>(), SettingTableModel::kDifferent);
        paths.push_back(model->pathAt(index));
      }
  }
  return paths;
}

std::vector<std::string> GatewayPageTest::framesFrom(std::size_t from) const {
  const auto& all = form->SerialSelected() ? serial.writes : tcp.sentBuf;
  // The start is clamped to the size, so a `from` beyond the frames written gives an empty list
  // instead of an invalid range.
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

}  // namespace kv::test
