// check against the simulator: every loop passes on either link, the working mode found is put
// back and the time the control system was without data told; a setting that differs from what
// the gateway publishes fails its loop with the likely cause named; an instrument that answers
// "busy" leaves its loop not proven and the check exits 1; a silent gateway ends the check with
// exit 4 and the mode still reported.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

#include "cli_process.h"
#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "sim/instrument_table.h"
#include "sim/loop_faults.h"

namespace kv::cli::test {
namespace {

// The process held still: a value passing a crest between the two HART readings would
// otherwise fail a loop now and then for a reason no setting has.
const QStringList kHeld = {"--hold", "3600"};

class CliCheck : public CliOnLink {
 protected:
  void SetUp() override { startSim(kHeld); }
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_P(CliCheck, EveryLoopPassesAndTheModeFoundIsPutBack) {
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  const std::string mode =
      "the gateway was in \"MODBUS_RTU Mode\", set to \"Transparent Mode\" and back";

  const CliRun text = RunCli(QStringList{"check"} + link());
  ASSERT_EQ(text.exitCode, 0) << Describe(text);
  EXPECT_EQ(text.out.rfind("Loop check over ", 0), 0u) << text.out;
  EXPECT_TRUE(Has(text.out, "PV 0.1 % of span, other variables 0.1 %, loop current 0.02 mA"))
      << text.out;
  for (int c = 0; c < 8; ++c) {
    const std::string line =
        "channel " + std::to_string(c + 1) + "  " + sim::InstrumentOn(c).tag + "  pass\n";
    EXPECT_TRUE(Has(text.out, line)) << line << text.out;
  }
  EXPECT_TRUE(Has(text.out, "  Loop current: HART ")) << text.out;
  EXPECT_FALSE(Has(text.out, "FAIL")) << text.out;
  EXPECT_TRUE(Has(text.out, "\n8 of 8 loops pass\nthe control system was without data for "))
      << text.out;
  EXPECT_TRUE(Has(text.err, mode)) << text.err;
  EXPECT_TRUE(Has(sim.ask(gw::SystemQueryFrame()), "MD:1"));

  const CliRun json = RunCli(QStringList{"check", "--json"} + link());
  ASSERT_EQ(json.exitCode, 0) << Describe(json);
  QJsonParseError error;
  const QJsonObject root =
      QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
  EXPECT_EQ(root["summary"].toString(), "8 of 8 loops pass");
  EXPECT_EQ(root["passed"].toInt(), 8);
  EXPECT_EQ(root["checked"].toInt(), 8);
  EXPECT_EQ(root["status"].toString(), "");
  EXPECT_EQ(root["workingMode"].toString().toStdString(), mode);
  EXPECT_GT(root["modbusWaitMs"].toInt(), 0);
  EXPECT_GT(root["blindMs"].toInt(), 0) << json.out;
  EXPECT_DOUBLE_EQ(root["tolerances"]["loopCurrentMa"].toDouble(), 0.02);
  const QJsonArray channels = root["channels"].toArray();
  ASSERT_EQ(channels.size(), 8) << json.out;
  for (int c = 0; c < 8; ++c) {
    const QJsonObject channel = channels[c].toObject();
    SCOPED_TRACE(c + 1);
    EXPECT_EQ(channel["channel"].toInt(), c + 1);
    EXPECT_EQ(channel["tag"].toString().toStdString(), sim::InstrumentOn(c).tag);
    EXPECT_EQ(channel["verdict"].toString(), "pass");
    int compared = 0;
    for (const QJsonValue& v : channel["values"].toArray()) {
      if (!v["compared"].toBool()) continue;
      ++compared;
      EXPECT_TRUE(v["pass"].toBool()) << json.out;
      EXPECT_LE(v["difference"].toDouble(), v["tolerance"].toDouble()) << json.out;
      EXPECT_TRUE(v["hartLow"].isDouble() && v["modbus"].isDouble()) << json.out;
    }
    // The loop current and at least PV are compared on every channel.
    EXPECT_GE(compared, 2) << json.out;
  }
  EXPECT_TRUE(Has(sim.ask(gw::SystemQueryFrame()), "MD:1"));
}

// The file says channel 2's Variable 2 is in the other word order than the gateway publishes:
// the check decodes the registers as the file says and names the word order as the cause.
TEST_P(CliCheck, AFormatThatDiffersFromTheGatewaysFailsItsLoopWithTheCauseNamed) {
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  ASSERT_EQ(sim.ask(gw::DataFormatsFrame(1, {0, 0, 1, 0, 0})), "OK");
  const QString file = readInto("gw.json");
  ASSERT_EQ(sim.ask(gw::DataFormatsFrame(1, {0, 0, 0, 0, 0})), "OK");
  const CliRun run = RunCli(QStringList{"check", "--channels", "1,2", "--config", file} + link());
  EXPECT_EQ(run.exitCode, 1) << Describe(run);
  EXPECT_TRUE(Has(run.out, "channel 1  " + std::string(sim::InstrumentOn(0).tag) + "  pass\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "channel 2  " + std::string(sim::InstrumentOn(1).tag) + "  mismatch"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "FAIL  matches with word order FF4 FF3 FF2 FF1")) << run.out;
  EXPECT_TRUE(Has(run.out, "\n1 of 2 loops pass, 1 mismatch\n")) << run.out;
  EXPECT_TRUE(Has(sim.ask(gw::SystemQueryFrame()), "MD:1"));
}

INSTANTIATE_TEST_SUITE_P(Links, CliCheck,
                         ::testing::ValuesIn(kv::test::LinksHere(Link::Pty, Link::Tcp)), LinkName);

// It answers, but gives no values: nothing is proven, whatever the other loop does.
TEST(CliCheckExit, ABusyInstrumentLeavesItsLoopNotProvenAndTheCheckExits1) {
  kv::test::SimProcess sim;
  ASSERT_TRUE(sim.start(QStringList{"--fault", "busy-instrument", "--no-pty"} + kHeld))
      << sim.error();
  const int busy = sim::kBusyInstrumentChannel;
  const CliRun run = RunCli({"check", "--channels", QStringLiteral("1,%1").arg(busy + 1), "--tcp",
                             QStringLiteral("127.0.0.1:%1").arg(sim.port())});
  EXPECT_EQ(run.exitCode, 1) << Describe(run);
  EXPECT_TRUE(Has(run.out, "channel 1  " + std::string(sim::InstrumentOn(0).tag) + "  pass\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "channel " + std::to_string(busy + 1) + "  " +
                               sim::InstrumentOn(busy).tag +
                               "  not proven: the instrument answered command 3 \"device is "
                               "busy\" (32): no values to compare\n"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "\n1 of 2 loops pass, 1 not proven\n")) << run.out;
}

// Silence is silence on either link: one is enough here.
TEST(CliCheckExit, ASilentGatewayEndsTheCheckWithExit4AndTheModeReported) {
  kv::test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--fault", "silent", "--no-pty"})) << sim.error();
  const CliRun run =
      RunCli({"check", "--json", "--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.port())});
  EXPECT_EQ(run.exitCode, 4) << Describe(run);
  EXPECT_TRUE(Has(run.err, "no answer")) << run.err;
  const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  EXPECT_EQ(root["passed"].toInt(), 0) << run.out;
  EXPECT_FALSE(root["status"].toString().isEmpty()) << run.out;
  EXPECT_FALSE(root["workingMode"].toString().isEmpty()) << run.out;
}

}  // namespace
}  // namespace kv::cli::test
