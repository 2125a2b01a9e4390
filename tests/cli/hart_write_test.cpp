// hart --write against the simulator on both links: as found, each field written and read back,
// as left, the mode put back; and the exit codes of a value that reads back otherwise, a
// protected or silent instrument, and input refused before anything is sent.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_process.h"
#include "gateway/system_frames.h"
#include "sim/instrument_table.h"
#include "sim/loop_faults.h"

namespace kv::cli::test {
namespace {

class CliHartWrite : public CliOnLink {};

QJsonObject Json(const CliRun& run) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

QString Channel(int index) { return QString::number(index + 1); }

// The verdict of each write, by field.
QJsonObject Verdicts(const QJsonObject& root) {
  QJsonObject verdicts;
  for (const QJsonValue& w : root["writes"].toArray())
    verdicts.insert(w["field"].toString(), w["verdict"].toString());
  return verdicts;
}

TEST_P(CliHartWrite, WritesReadsBackAndPrintsAsFoundAndAsLeft) {
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  const CliRun run = RunCli(QStringList{"hart", "--channel", "1", "--write", "tag=pt-201",
                                        "--write", "descriptor=FEED PRESSURE", "--write",
                                        "units=bar", "--write", "range=0:1.6", "--write",
                                        "damping=0.55", "--reset-changed", "--json"} +
                            link());
  // The simulated instrument keeps damping in steps of 0.1 s.
  ASSERT_EQ(run.exitCode, 1) << Describe(run);
  EXPECT_NE(run.err.find("note: Tag: \"pt-201\" is stored as \"PT-201\""), std::string::npos)
      << run.err;
  const QJsonObject root = Json(run);
  EXPECT_EQ(root["asFound"]["tag"].toString(), "PT-101");
  EXPECT_EQ(root["asFound"]["range"].toString(), "0 to 200 KPa");
  EXPECT_EQ(root["asLeft"]["tag"].toString(), "PT-201");
  EXPECT_EQ(root["asLeft"]["descriptor"].toString(), "FEED PRESSURE");
  EXPECT_EQ(root["asLeft"]["range"].toString(), "0 to 1.6 bar");
  EXPECT_EQ(root["asLeft"]["damping"].toString(), "0.6 s");
  EXPECT_EQ(Verdicts(root), (QJsonObject{{"tag", "written"},
                                         {"descriptor", "written"},
                                         {"units", "written"},
                                         {"range", "written"},
                                         {"damping", "reads back otherwise"}}));
  EXPECT_EQ(root["configurationChangedFlag"].toString(), "reset");
  EXPECT_EQ(root["workingMode"].toString(),
            "the gateway was in \"MODBUS_RTU Mode\", set to \"Transparent Mode\" and back");
  EXPECT_NE(sim.ask(gw::SystemQueryFrame()).find("MD:1"), std::string::npos);

  // What the instrument holds already is not written again.
  const CliRun again = RunCli(
      QStringList{"hart", "--channel", "1", "--write", "tag=PT-201", "--write", "damping=0.6"} +
      link());
  ASSERT_EQ(again.exitCode, 0) << Describe(again);
  EXPECT_NE(again.out.find("  Tag                    PT-201"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("as wanted already: not written"), std::string::npos) << again.out;
}

TEST_P(CliHartWrite, ARefusalOrSilenceIsNamedAndNeverASuccess) {
  startSim({"--fault", "write-protect"});
  const CliRun protectedOne = RunCli(
      QStringList{"hart", "--channel", Channel(sim::kWriteProtectChannel), "--write", "damping=2"} +
      link());
  EXPECT_EQ(protectedOne.exitCode, 1) << Describe(protectedOne);
  EXPECT_NE(protectedOne.out.find("not written: the instrument is write-protected"),
            std::string::npos)
      << protectedOne.out;
  // A range beyond the sensor's limits is the instrument's to refuse.
  const CliRun beyond =
      RunCli(QStringList{"hart", "--channel", "1", "--write", "range=0:5000"} + link());
  EXPECT_EQ(beyond.exitCode, 1) << Describe(beyond);
  EXPECT_NE(beyond.out.find("refused: upper range value too high"), std::string::npos)
      << beyond.out;

  startSim({"--fault", "silent-instrument"});
  const CliRun silent = RunCli(QStringList{"hart", "--channel",
                                           Channel(sim::kSilentInstrumentChannel), "--write",
                                           "damping=2"} +
                               link());
  EXPECT_EQ(silent.exitCode, 4) << Describe(silent);
  EXPECT_NE(silent.out.find("not written: channel 6 HART command 0: no answer"),
            std::string::npos)
      << silent.out;
}

INSTANTIATE_TEST_SUITE_P(Links, CliHartWrite,
                         ::testing::ValuesIn(kv::test::LinksHere(Link::Pty, Link::Tcp)), LinkName);

// Refused before the link is opened: nothing is sent.
TEST(CliHartWriteInput, AValueThatCannotBeStoredIsRefusedWithExit2) {
  const struct {
    QStringList write;
    std::string error;
  } cases[] = {
      {{"--write", "tag=PT-10101X"}, "kv730r-cli: Tag: at most 8 characters, not 9"},
      {{"--write", "range=4:4"}, "kv730r-cli: Upper range value"},
      {{"--write", "date=2026-02-30"}, "kv730r-cli: Date: "},
      {{"--write", "units=furlong"}, "kv730r-cli: PV units: no unit is named \"furlong\""},
      {{"--write", "damping=1", "--write", "damping=2"}, "kv730r-cli: --write sets damping twice"},
      {{"--write", "damping=1", "--command", "3"}, "kv730r-cli: hart takes --write or --command"},
      {{"--reset-changed"}, "kv730r-cli: --reset-changed goes with --write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write.join(' ').toStdString());
    // Port 1 refuses connections: had the link been opened, the exit code would be 3.
    const CliRun run =
        RunCli(QStringList{"hart", "--channel", "1", "--tcp", "127.0.0.1:1"} + c.write);
    EXPECT_EQ(run.exitCode, 2) << Describe(run);
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace kv::cli::test
