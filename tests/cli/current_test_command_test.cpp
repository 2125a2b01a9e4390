// current-test against the simulator on both links: every point of two channels, one of them
// publishing its current on a wrong scale, each loop given back and the mode found set back;
// Ctrl+C while the instruments are forced gives them back too; points outside the loop's range
// are refused before anything is sent.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include "cli_process.h"
#include "gateway/system_frames.h"
#include "sim/loop_faults.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace kv::cli::test {
namespace {

// Each test in this suite runs once for every link that LinksHere returns out of Pty and Tcp, and
// it uses the simulator and link() that CliOnLink provides.
class CliCurrentTest : public CliOnLink {};

// If the output is not JSON, fromJson gives a null document and an empty object, so a later lookup
// fails its EXPECT instead of crashing the test.
QJsonObject Json(const CliRun& run) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

// Whether the instrument on channel 1 says that its loop current is fixed.
bool FixedNow(const QStringList& link) {
  // Asks HART command 2 on channel 1 as JSON and returns true when any status string of any
  // command's reply contains "fixed".
  const CliRun hart = RunCli(QStringList{"hart", "--channel", "1", "--command", "2", "--json"} + link);
  // A nonzero exit fails the calling test here, but the function still scans whatever JSON came
  // back.
  EXPECT_EQ(hart.exitCode, 0) << Describe(hart);
  for (const QJsonValue& command : Json(hart)["commands"].toArray())
    for (const QJsonValue& status : command["deviceStatus"].toArray())
      if (status.toString().contains("fixed")) return true;
  return false;
}

TEST_P(CliCurrentTest, AWrongScaleFailsAtTheEndsAndEveryLoopIsGivenBack) {
  // Starting the simulator again with the current-scale fault makes channel 1 publish its current
  // on a wrong scale, while channel 2 stays correct.
  startSim({"--fault", "current-scale"});
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  // The limit is raised to 120 s because each of the two channels is driven through all of its
  // points.
  const CliRun run = RunCli(
      QStringList{"current-test", "--channels", "1,2", "--json"} + link(), 120000);
  // Exit 1 means that a channel failed its check, which is different from a link or usage error.
  ASSERT_EQ(run.exitCode, 1) << Describe(run);
  const QJsonObject root = Json(run);
  EXPECT_EQ(root["summary"].toString(), "1 of 2 channels pass") << run.out;
  const QJsonArray channels = root["channels"].toArray();
  ASSERT_EQ(channels.size(), 2);
  // The default run has three points, and a scale error shows at the two ends while the middle
  // point stays a pass.
  const QJsonArray wrong = channels[0]["points"].toArray();
  ASSERT_EQ(wrong.size(), 3);
  EXPECT_EQ(wrong[0]["verdict"].toString(), "fail");
  EXPECT_EQ(wrong[1]["verdict"].toString(), "pass");
  EXPECT_EQ(wrong[2]["verdict"].toString(), "fail");
  // 20 mA is published as 20.4 mA, a factor of 1.02.
  EXPECT_EQ(wrong[2]["words"].toString(), "the gateway publishes 20.4 mA for 20 mA");
  EXPECT_TRUE(channels[1]["pass"].toBool()) << run.out;
  // Every channel, the failing one included, must report that its loop went back to live current.
  for (const QJsonValue& c : channels) EXPECT_TRUE(c["returnedToLiveCurrent"].toBool()) << run.out;
  EXPECT_EQ(root["workingMode"].toString(),
            "the gateway was in \"MODBUS_RTU Mode\", set to \"Transparent Mode\" and back");
  // The gateway's own system query must show MD:1, so the restore is checked in the gateway and
  // not only in the CLI's report.
  EXPECT_NE(sim.ask(gw::SystemQueryFrame()).find("MD:1"), std::string::npos);
  EXPECT_FALSE(FixedNow(link()));
}

INSTANTIATE_TEST_SUITE_P(Links, CliCurrentTest,
                         ::testing::ValuesIn(kv::test::LinksHere(Link::Pty, Link::Tcp)), LinkName);

// --ask: what the control system shows is typed on the terminal at each point and compared.
TEST(CliCurrentTestAsk, TheControlSystemsReadingTypedInIsCompared) {
  kv::test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--no-pty"})) << sim.error();
  // QProcess is used directly instead of RunCli because the test has to write the typed readings
  // to standard input.
  QProcess cli;
  cli.start(QStringLiteral(KV_CLI_PROGRAM),
            {"current-test", "--channels", "1,2", "--points", "12", "--ask", "--json", "--tcp",
             QStringLiteral("127.0.0.1:%1").arg(sim.port())});
  ASSERT_TRUE(cli.waitForStarted(10000));
  // One reading per prompt, in channel order: 12.01 for channel 1, which passes, and 12.5 for
  // channel 2, which fails, both at the single point of 12 mA.
  cli.write("12.01\n12.5\n");
  ASSERT_TRUE(cli.waitForFinished(60000));
  const std::string err = cli.readAllStandardError().toStdString();
  EXPECT_EQ(cli.exitCode(), 1) << err;
  // The prompt goes to standard error, so standard output stays pure JSON.
  EXPECT_NE(err.find("channel 1 at 12 mA: "), std::string::npos) << err;
  const QJsonObject root = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
  const QJsonArray channels = root["channels"].toArray();
  ASSERT_EQ(channels.size(), 2) << err;
  const QJsonObject good = channels[0]["points"][0].toObject();
  // The exact double comparison holds because both sides parse the same decimal text, 12.01.
  EXPECT_EQ(good["controlSystemMa"].toDouble(), 12.01);
  EXPECT_EQ(good["verdict"].toString(), "pass");
  const QJsonObject bad = channels[1]["points"][0].toObject();
  EXPECT_EQ(bad["verdict"].toString(), "fail");
  EXPECT_EQ(bad["words"].toString(), "the control system shows 12.5 mA");
}

#ifndef _WIN32
// Ctrl+C while the instrument is forced: it is released, then the mode set back, and the test
// says that it ended early.
TEST(CliCurrentTestInterrupt, CtrlCGivesTheLoopBackThenTheMode) {
  kv::test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--no-pty"})) << sim.error();
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  const QStringList tcp = {"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.port())};
  QProcess cli;
  cli.start(QStringLiteral(KV_CLI_PROGRAM),
            QStringList{"current-test", "--channels", "1", "-v"} + tcp);
  ASSERT_TRUE(cli.waitForStarted(10000));
  QByteArray err;
  const QDeadlineTimer deadline(60000);
  // Polls in 100 ms steps for up to 60 s until the log line appears, so that SIGINT arrives during
  // the test rather than before the link is open.
  while (!err.contains("sent channel 1 HART command 2") && !deadline.hasExpired()) {
    cli.waitForReadyRead(100);
    err += cli.readAllStandardError();
  }
  ASSERT_TRUE(err.contains("sent channel 1 HART command 2")) << err.toStdString();
  ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
  ASSERT_TRUE(cli.waitForFinished(60000));
  err += cli.readAllStandardError();
  const std::string out = cli.readAllStandardOutput().toStdString();
  // The interrupted run exits with 4, and standard output must still report the release and the
  // early end.
  EXPECT_EQ(cli.exitCode(), 4) << out << err.toStdString();
  EXPECT_NE(out.find("returned to live current"), std::string::npos) << out;
  EXPECT_NE(out.find("test ended early"), std::string::npos) << out;
  // After the interrupt both the mode and the loop must be back: MD:1 in the gateway, and no
  // fixed-current status.
  EXPECT_NE(sim.ask(gw::SystemQueryFrame()).find("MD:1"), std::string::npos);
  EXPECT_FALSE(FixedNow(tcp));
}
#endif

TEST(CliCurrentTestInput, PointsOutsideTheLoopAreRefusedWithExit2) {
  const struct {
    QStringList options;
    std::string error;
  } cases[] = {
      {{"--points", "2,12"}, "kv730r-cli: a point must lie between 3.5 mA and 23 mA, not 2 mA"},
      {{"--points", "4,x"}, "kv730r-cli: --points takes currents in mA such as 4,12,20, not \"x\""},
      {{"--tolerance-ma", "-1"}, "kv730r-cli: the tolerance must be a finite number of mA"},
      {{"--channels", "9"}, "kv730r-cli: --channels takes channel numbers 1..8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.join(' ').toStdString());
    const CliRun run =
        RunCli(QStringList{"current-test", "--tcp", "127.0.0.1:1"} + c.options);
    EXPECT_EQ(run.exitCode, 2) << Describe(run);
    // rfind with position 0 matches only at the start, so the message must begin with the expected
    // text and may go on after it.
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace kv::cli::test
