// read, diff and apply against the simulator on both links, as a technician uses them: read to
// a file, change it in a text editor, apply it and see it verified.
#include <gtest/gtest.h>

#include "cli_process.h"
#include "config/config_file.h"
#include "gateway/config_compare.h"
#include "gateway/config_from_replies.h"
#include "gateway/system_frames.h"

namespace kv::cli::test {
namespace {

// SetUp is inherited, so every test starts with a fresh simulator and no fault.
class CliConfig : public CliOnLink {};

// The read should leave no setting unknown, record the version and the time it was read, and
// record the link it used in the same form the link options took.
TEST_P(CliConfig, AFreshSimulatorReadsAsAFullyKnownConfiguration) {
  const QString file = readInto("gw.json");
  const config::LoadResult loaded = config::ReadConfigFile(file);
  ASSERT_TRUE(loaded.file) << loaded.error.toStdString();
  const gw::GatewayConfig& read = loaded.file->gateway;
  EXPECT_EQ(gw::UnknownSettings(read), std::vector<std::string>{});
  EXPECT_TRUE(read.version);
  EXPECT_EQ(read.channels[7].instrumentType, gw::kCustomMeter);
  EXPECT_TRUE(loaded.file->readAt.isValid());
  EXPECT_EQ(loaded.file->link,
            GetParam() == Link::Tcp
                ? QStringLiteral("tcp 127.0.0.1:%1").arg(sim.port())
                : QStringLiteral("serial %1 9600 none").arg(QString::fromStdString(sim.device())));
  // The system settings as the simulator tells them on a connection of its own.
  gw::GatewayConfig system;
  // A direct system query, parsed with no read notes, must give the same system settings the CLI
  // wrote to the file.
  EXPECT_EQ(gw::FillFromSystemReply(system, sim.ask(gw::SystemQueryFrame())), gw::ReadNotes{});
  EXPECT_EQ(read.system, system.system);
}

// An equal file gives exit 0 with nothing printed; each edited setting then appears on its own
// line with the file's value first and the gateway's second, and the exit code becomes 1.
TEST_P(CliConfig, DiffIsQuietWhenEqualAndNamesEachDifferenceWithBothValues) {
  const QString file = readInto("gw.json");
  const CliRun equal = RunCli(QStringList{"diff", file} + link());
  EXPECT_EQ(equal.exitCode, 0) << Describe(equal);
  EXPECT_EQ(equal.out, "");

  // The polling interval is stored in units of 10 ms, so 50 in the file means 500 ms.
  EditFile(file, "\"pollingInterval\": 50", "\"pollingInterval\": 20");
  // Shortens channel 8's command bytes so the diff must quote both byte strings.
  EditFile(file, "\"bytes\": \"21 02 00 01\"", "\"bytes\": \"21 02\"");
  const CliRun different = RunCli(QStringList{"diff", file} + link());
  EXPECT_EQ(different.exitCode, 1) << Describe(different);
  EXPECT_EQ(different.out,
            "Meter Polling Interval (x10 ms): file 20, gateway 50\n"
            "channel 8, Read Meter Command 2 Bytes: file \"21 02\", "
            "gateway \"21 02 00 01\"\n");
}

TEST_P(CliConfig, AChangedFileIsAppliedAndVerifiedAndThenEqual) {
  const QString file = readInto("gw.json");
  // The trailing comma keeps the match to the one `slaveAddress` of 1 and not, say, 10.
  EditFile(file, "\"slaveAddress\": 1,", "\"slaveAddress\": 17,");
  EditFile(file, "\"bytes\": \"01 03 00\"", "\"bytes\": \"01 03 00 0A\"");
  const CliRun apply = RunCli(QStringList{"apply", file} + link());
  EXPECT_EQ(apply.exitCode, 0) << Describe(apply);
  EXPECT_NE(apply.out.find("verified: the gateway reads back every setting"), std::string::npos)
      << Describe(apply);

  // After a verified apply, a diff against the same file must find nothing.
  const CliRun diff = RunCli(QStringList{"diff", file} + link());
  EXPECT_EQ(diff.exitCode, 0) << Describe(diff);
  // The system reply shows the address as three digits, so 17 appears as 017.
  EXPECT_NE(sim.ask(gw::SystemQueryFrame()).find("ADR:017"), std::string::npos);
}

TEST_P(CliConfig, AnApplyTheGatewayRefusesFailsAtItsFirstFrame) {
  // The simulator is replaced by one that refuses writes; the read before the apply must still
  // succeed.
  startSim({"--fault", "refuse"});
  const QString file = readInto("gw.json");
  const CliRun apply = RunCli(QStringList{"apply", file} + link());
  EXPECT_EQ(apply.exitCode, 1) << Describe(apply);
  // The error names the first frame refused and counts the frames written before it, here 0 of 30.
  EXPECT_EQ(apply.err,
            "kv730r-cli: channel 1 basic settings: the gateway answered \"ERR\"; 0 of 30 frames "
            "written before it\n");
}

TEST_P(CliConfig, TheRs485SettingsGoLastOnRequestAndTheSerialPortIsReopened) {
  const QString file = readInto("gw.json");
  EditFile(file, "\"rs485BaudRate\": 9600", "\"rs485BaudRate\": 19200");
  EditFile(file, "\"rs485Parity\": \"None\"", "\"rs485Parity\": \"Odd\"");
  // The `--rs485` option sends the RS-485 settings as the last frames. Over a pseudo-terminal the
  // CLI reopens the device at the new speed, while over TCP it keeps the same connection.
  const CliRun apply = RunCli(QStringList{"apply", file, "--rs485"} + link());
  EXPECT_EQ(apply.exitCode, 0) << Describe(apply);
  const std::string said = GetParam() == Link::Pty
                               ? "19200 baud, parity Odd: reopening " + sim.device()
                               : "19200 baud, parity Odd; the TCP link goes on as it is";
  EXPECT_NE(apply.out.find(said), std::string::npos) << Describe(apply);
  EXPECT_NE(apply.out.find("verified"), std::string::npos) << Describe(apply);
  EXPECT_NE(sim.ask(gw::SystemQueryFrame()).find("BA1:41"), std::string::npos);

  // Only the serial link needs the new speed and parity given explicitly, because the gateway now
  // answers at 19200 baud with odd parity.
  if (GetParam() == Link::Pty) {
    const CliRun diff =
        RunCli(QStringList{"diff", file, "--baud", "19200", "--parity", "odd"} + link());
    EXPECT_EQ(diff.exitCode, 0) << Describe(diff);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, CliConfig,
                         ::testing::ValuesIn(kv::test::LinksHere(Link::Pty, Link::Tcp)), LinkName);

}  // namespace
}  // namespace kv::cli::test
