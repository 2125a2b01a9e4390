// What a script learns from kv730r-cli's exit code and standard error: a silent gateway, a link
// that cannot be opened, usage errors, a working mode that cannot be put back; options on either
// side of the command word; the help.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_process.h"
#include "gateway/system_frames.h"

namespace kv::cli::test {
namespace {

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class CliExit : public CliOnLink {};

TEST_P(CliExit, OptionsMayStandBeforeOrAfterTheCommandWord) {
  const CliRun after = RunCli(QStringList{"read"} + link());
  const CliRun before = RunCli(link() + QStringList{"read"});
  ASSERT_EQ(after.exitCode, 0) << Describe(after);
  ASSERT_EQ(before.exitCode, 0) << Describe(before);
  // The same file but for the moment of reading.
  const auto withoutTime = [](std::string json) {
    const std::size_t at = json.find("\"readAt\"");
    return at == std::string::npos ? json : json.erase(at, json.find('\n', at) - at);
  };
  EXPECT_NE(after.out.find("\"format\": \"kv730r-gateway\""), std::string::npos) << after.out;
  EXPECT_EQ(withoutTime(before.out), withoutTime(after.out));
}

INSTANTIATE_TEST_SUITE_P(Links, CliExit,
                         ::testing::ValuesIn(kv::test::LinksHere(Link::Pty, Link::Tcp)), LinkName);

// Silence is silence on either link: one is enough here.
TEST(CliExitCode, AGatewayThatNeverAnswersEndsTheCommandWithExit4) {
  kv::test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--fault", "silent", "--no-pty"})) << sim.error();
  const CliRun run = RunCli({"read", "--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.port())});
  EXPECT_EQ(run.exitCode, 4) << Describe(run);
  EXPECT_EQ(Lines(run.err), 1u) << run.err;
  EXPECT_NE(run.err.find("link check: no answer (no reply within 3000 ms, 2 attempts)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
}

// A gateway that stays in "Transparent Mode" once set to it: every command that guards the working
// mode tries the restore again, then ends with exit 5 and says that the gateway may be left
// there, whatever else it had to tell (hart read the instrument, check found no MODBUS answer,
// read --instruments wrote its file, hart --write wrote the damping).
// The commands run side by side, each against a simulator of its own: each spends most of its
// time waiting for the restores that are not answered.
TEST(CliExitCode, AWorkingModeThatCannotBePutBackEndsEveryGuardedCommandWithExit5) {
  const std::vector<QStringList> commands = {
      {"hart", "--channel", "1"},
      {"check", "--channels", "1"},
      {"read", "--instruments"},
      {"hart", "--channel", "1", "--write", "damping=2"}};
  std::vector<kv::test::SimProcess> sims(commands.size());
  std::vector<QStringList> runs;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    ASSERT_TRUE(sims[i].start({"--fault", "no-mode-restore", "--no-pty"})) << sims[i].error();
    ASSERT_EQ(sims[i].ask(gw::WorkingModeFrame(1)), "OK");
    runs.push_back(commands[i] +
                   QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(sims[i].port())});
  }
  const std::vector<CliRun> results = RunClis(runs);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(commands[i].join(' ').toStdString());
    const CliRun& run = results[i];
    EXPECT_EQ(run.exitCode, 5) << Describe(run);
    EXPECT_NE(run.err.find("set \"MODBUS_RTU Mode\" again: no answer"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("the gateway may be left in \"Transparent Mode\""), std::string::npos)
        << run.err;
  }
}

TEST(CliExitCode, ALinkThatCannotBeOpenedIs3AndAWrongCommandLine2) {
  const struct {
    QStringList arguments;
    int exitCode;
    std::string error;  // the start of the one line on standard error
  } cases[] = {
      {{"read", "--tcp", "127.0.0.1:1"}, 3, "kv730r-cli: cannot connect to 127.0.0.1:1: "},
      {{"read", "--serial", "/nonexistent/tty"},
       3,
       "kv730r-cli: cannot open serial port /nonexistent/tty: "},
      {{}, 2, "kv730r-cli: no command"},
      {{"fetch", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: unknown command \"fetch\""},
      {{"read"}, 2, "kv730r-cli: choose one link"},
      {{"read", "--tcp", "127.0.0.1:1", "--serial", "COM1"}, 2, "kv730r-cli: choose one link"},
      {{"read", "--tcp", "127.0.0.1"}, 2, "kv730r-cli: --tcp takes HOST:PORT"},
      {{"read", "--tcp", "127.0.0.1:1", "--baud", "19200"}, 2, "kv730r-cli: --baud and --parity"},
      {{"read", "--serial", "COM1", "--parity", "mark"}, 2, "kv730r-cli: --parity takes none"},
      {{"read", "--serial", "COM1", "--baud", "fast"}, 2, "kv730r-cli: --baud takes a rate"},
      {{"apply", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: apply takes one FILE"},
      {{"read", "x.json", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: read takes no file"},
      {{"read", "--rs485", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: --rs485 does not belong"},
      {{"find", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: find searches serial ports"},
      {{"find", "--serial", "COM1", "--baud", "9600"}, 2, "kv730r-cli: find searches serial"},
      {{"hart", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: hart needs --channel N"},
      {{"hart", "--channel", "9", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: hart needs --channel"},
      {{"hart", "--channel", "1", "--command", "13,4", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --command takes HART commands of 0,1,2,3,7,8,9,12,13,14,15,16,20,48, not "
       "\"4\""},
      {{"hart", "--channel", "1", "--variables", "0,1,2,3,4,5,6,7,8", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --variables takes 1 to 8 device variable codes"},
      {{"modbus", "--count", "126", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: --count takes"},
      {{"poll", "--count", "2", "--duration", "3", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: poll takes --count or --duration, not both"},
      {{"poll", "--channels", "1,9", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --channels takes channel numbers 1..8"},
      {{"poll", "--interval", "-1", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: --interval takes"},
      {{"poll", "--start", "3", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --start does not belong to poll"},
      {{"check", "--tolerance", "-0.5", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --tolerance takes a non-negative number (percent), not \"-0.5\""},
      {{"check", "--tolerance-pv", "nan", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --tolerance-pv takes a non-negative number"},
      {{"check", "--tolerance-ma", "0.02mA", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --tolerance-ma takes a non-negative number (mA)"},
      {{"check", "--channels", "0,2", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --channels takes channel numbers 1..8"},
      {{"check", "--channel", "2", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --channel does not belong to check"},
      {{"hart", "--channel", "1", "--tolerance", "1", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: --tolerance does not belong to hart"},
      {{"read", "--bogus", "--tcp", "127.0.0.1:1"}, 2, "kv730r-cli: Unknown option 'bogus'"},
      {{"diff", "/nonexistent/gw.json", "--tcp", "127.0.0.1:1"},
       2,
       "kv730r-cli: cannot read /nonexistent/gw.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(CliExitCode, HelpDocumentsTheCommandsOptionsExitCodesAndExamples) {
  const CliRun run = RunCli({"--help"});
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  for (const char* part :
       {"read [-o FILE] [--instruments]", "diff FILE", "apply FILE [--rs485] [--no-verify]",
        "modbus [--slave N]", "hart --channel N", "poll [--channels 1,3]", "check [--channels 1,3]",
        "--tolerance-ma MA", "--serial PORT", "--tcp HOST:PORT", "--verbose", "Exit codes",
        "5  the gateway's working mode may not be restored", "Examples",
        "system.slaveAddress, else 1"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace kv::cli::test
