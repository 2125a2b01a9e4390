// poll against the simulator on both links: the CSV holds, for every poll, the values the
// simulator's instruments had at that moment, each variable divided back by its coefficient;
// and a recording killed mid-way keeps every poll it completed, whole.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "cli_process.h"
#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "sim/process_values.h"

namespace kv::cli::test {
namespace {

QStringList Lines(const std::string& text) {
  QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

// Value v (0 the current, 1-4 the variables) of channel c's instrument over a window of the
// simulator's clock: the least and the most it was.
std::pair<double, double> ValueRange(int c, int v, double fromSeconds, double toSeconds) {
  double low = INFINITY, high = -INFINITY;
  for (double t = fromSeconds; t <= toSeconds + 1e-9; t += 0.002) {
    const sim::ProcessValues values = sim::ChannelProcessValues(c, std::max(t, 0.0));
    const double value = v == 0 ? values.loopCurrent : values.variables[v - 1];
    low = std::min(low, value);
    high = std::max(high, value);
  }
  return {low, high};
}

class CliPoll : public CliOnLink {};

TEST_P(CliPoll, PrintsTheValuesTheSimulatorsInstrumentsHadAtEachPoll) {
  // The simulator's clock started in this window of wall-clock time.
  const double since = sim.secondsSinceStart();
  const QDateTime latestStart = QDateTime::currentDateTimeUtc();
  const QDateTime earliestStart = latestStart.addMSecs(-static_cast<qint64>(since * 1000) - 1);

  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  // Channel 1: variable 1 times 2.5, variable 2 times -4 (so it is published negative),
  // variable 3 as a Uint32 with its low word first, times 10; the current word-swapped too.
  ASSERT_EQ(sim.ask(gw::CoefficientsFrame(0, {"2.500", "-4.00", "10.00", "1.000"})), "OK");
  ASSERT_EQ(sim.ask(gw::DataFormatsFrame(0, {1, 0, 1, 3, 0})), "OK");
  const CliRun run = RunCli(
      QStringList{"poll", "--channels", "1,5,8", "--count", "3", "--interval", "200"} + link());
  ASSERT_EQ(run.exitCode, 0) << Describe(run);

  const QStringList lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4) << run.out;
  EXPECT_EQ(lines[0],
            "time,CH1 Current,CH1 Variable_1,CH1 Variable_2,CH1 Variable_3,CH1 Variable_4,"
            "CH5 Current,CH5 Variable_1,CH5 Variable_2,CH5 Variable_3,CH5 Variable_4,"
            "CH8 Current,CH8 Variable_1,CH8 Variable_2,CH8 Variable_3,CH8 Variable_4,status");
  const int channels[] = {0, 4, 7};
  QDateTime previous;
  for (int l = 1; l < lines.size(); ++l) {
    SCOPED_TRACE(lines[l].toStdString());
    const QStringList cells = lines[l].split(',');
    ASSERT_EQ(cells.size(), 17);
    const QDateTime at = QDateTime::fromString(cells[0], Qt::ISODateWithMs);
    ASSERT_TRUE(at.isValid());
    EXPECT_EQ(at.timeSpec(), Qt::UTC);
    if (previous.isValid()) {
      EXPECT_GE(previous.msecsTo(at), 150);
    }
    previous = at;
    EXPECT_EQ(cells[16], "");
    // The registers were read up to a response time before the line's time.
    const double from = static_cast<double>(latestStart.msecsTo(at)) / 1000 - 0.3;
    const double to = static_cast<double>(earliestStart.msecsTo(at)) / 1000;
    for (int k = 0; k < 3; ++k) {
      for (int v = 0; v < 5; ++v) {
        const int c = channels[k];
        bool ok = false;
        const double value = cells[1 + 5 * k + v].toDouble(&ok);
        ASSERT_TRUE(ok) << "channel " << c + 1 << " value " << v;
        // A Uint32 is rounded when published: back by its coefficient, that is 0.05 here.
        const double slack = (c == 0 && v == 3) ? 0.05 : 1e-5 * std::fabs(value) + 1e-6;
        const auto [low, high] = ValueRange(c, v, from, to);
        EXPECT_GE(value, low - slack) << "channel " << c + 1 << " value " << v;
        EXPECT_LE(value, high + slack) << "channel " << c + 1 << " value " << v;
      }
    }
  }
  EXPECT_NE(run.err.find("statistics: requests 3, good 3, time-outs 0"), std::string::npos)
      << run.err;
}

TEST_P(CliPoll, ReadsThatFailAreToldInTheStatusAndTheExitCode) {
  // Still in transparent mode: the MODBUS side is silent.
  const CliRun run = RunCli(
      QStringList{"poll", "--channels", "2", "--count", "1", "--interval", "0"} + link(), 30000);
  EXPECT_EQ(run.exitCode, 1) << Describe(run);
  const QStringList lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2) << run.out;
  EXPECT_TRUE(lines[1].endsWith(",,,,,,CH2: no reply within 3000 ms")) << run.out;
  EXPECT_NE(run.err.find("MODBUS_RTU Mode"), std::string::npos) << run.err;
}

TEST_P(CliPoll, TakesTheFormatsAndCoefficientsFromAFileWithoutAskingTheGateway) {
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  ASSERT_EQ(sim.ask(gw::CoefficientsFrame(2, {"8.000", "1.000", "1.000", "1.000"})), "OK");
  const QString file = readInto("gw.json");
  const CliRun run =
      RunCli(QStringList{"poll", "--channels", "3", "--count", "1", "--config", file, "--verbose"} +
             link());
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_EQ(run.err.find("QQQ#QQ"), std::string::npos) << run.err;  // no channel query
  const QStringList lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2) << run.out;
  // Channel 3's primary variable, divided back by the file's 8: within its range of -20..120.
  const double pv = lines[1].split(',').value(2).toDouble();
  EXPECT_GE(pv, -20.0);
  EXPECT_LE(pv, 120.0);
}

INSTANTIATE_TEST_SUITE_P(Links, CliPoll,
                         ::testing::ValuesIn(kv::test::LinksHere(Link::Pty, Link::Tcp)), LinkName);

// The recording is flushed line by line: killed at any moment, the file holds every poll that
// was complete, and nothing of one that was not.
TEST(CliPollRecording, AKilledRecordingKeepsEveryPollItCompletedWhole) {
  kv::test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--no-pty"})) << sim.error();
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("trend.csv"));
  const auto read = [&path] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };

  QProcess cli;
  cli.start(QStringLiteral(KV_CLI_PROGRAM),
            {"poll", "--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.port()), "--interval", "20",
             "--duration", "60", "-o", path});
  ASSERT_TRUE(cli.waitForStarted(10000));
  // Kill it the moment its sixth poll is in the file.
  const QDeadlineTimer deadline(30000);
  qsizetype seen = 0;
  while (seen < 7 && !deadline.hasExpired()) {
    QThread::msleep(2);
    seen = read().count("\r\n");
  }
  cli.kill();  // SIGKILL; on Windows, TerminateProcess
  ASSERT_TRUE(cli.waitForFinished(10000));
  ASSERT_GE(seen, 7) << "no poll line reached the file while it ran";

  const QByteArray text = read();
  EXPECT_TRUE(text.endsWith("\r\n")) << "a line cut short";
  const QList<QByteArray> lines = text.split('\n');
  EXPECT_GE(lines.size() - 1, seen);
  for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].toStdString());
    EXPECT_TRUE(lines[i].endsWith('\r'));
    const QList<QByteArray> cells = lines[i].trimmed().split(',');
    ASSERT_EQ(cells.size(), 1 + 8 * 5 + 1);
    EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(cells[0]), Qt::ISODateWithMs).isValid());
    EXPECT_EQ(cells.back(), "");
  }
}

}  // namespace
}  // namespace kv::cli::test
