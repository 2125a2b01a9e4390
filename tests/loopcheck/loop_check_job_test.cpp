// The loop check on the manual clock against the simulator's gateway in process: every loop
// passes from either working mode, with the mode found set back last; the registers are read
// only after the gateway's meter round; a stop leaves the restore to its owner, and the restore
// job's mode set is the last frame the gateway sees; a link that dies says the mode may be left.
#include "loopcheck/loop_check_job.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gateway/meter_polling.h"
#include "gateway/system_frames.h"
#include "sim/gateway.h"
#include "sim/loop_faults.h"
#include "support/scripted_gateway.h"

namespace kv::loopcheck {
namespace {

constexpr int kPreambles = 6;
const std::string kToModbus = "QQS#MD:1#";
const std::string kToTransparent = "QQS#MD:0#";

struct Rig {
  sim::Gateway gateway;
  test::ScriptedGateway wire{[this](const std::string& frame) {
    return gateway.Handle(frame, sim::Transport::Tcp, static_cast<double>(wire.clock.now()) / 1000);
  }};
  jobs::TransactionIds ids;
  std::optional<LoopCheckResult> result;

  explicit Rig(sim::WorkingMode mode = sim::WorkingMode::ModbusRtu) {
    gateway.Handle(gw::WorkingModeFrame(static_cast<int>(mode)), sim::Transport::Tcp, 0);
  }
  engine::Job job(LoopCheckPlan plan) {
    return LoopCheckJob(std::move(plan), jobs::LinkKind::Tcp, kPreambles, ids, nullptr,
                        [this](const LoopCheckResult& r) { result = r; });
  }
  static LoopCheckPlan all() {
    LoopCheckPlan plan;
    for (int c = 0; c < gw::kChannelCount; ++c) plan.channels.push_back(c);
    return plan;
  }
  // Runs the clock until at least `count` frames went out.
  bool runUntilFrames(std::size_t count) {
    for (int ms = 0; ms < 600000 && wire.sent.size() < count; ms += 5) wire.clock.advance(5);
    return wire.sent.size() >= count;
  }
};

TEST(LoopCheck, EveryLoopPassesAndTheModeFoundIsSetBackLast) {
  for (const sim::WorkingMode start :
       {sim::WorkingMode::ModbusRtu, sim::WorkingMode::Transparent}) {
    SCOPED_TRACE(static_cast<int>(start));
    Rig rig(start);
    rig.wire.run(rig.job(Rig::all()));
    ASSERT_TRUE(rig.result);
    EXPECT_TRUE(rig.result->status.done()) << rig.result->status.words;
    ASSERT_EQ(rig.result->channels.size(), 8u);
    for (const ChannelResult& c : rig.result->channels)
      EXPECT_EQ(c.check.verdict, Verdict::Pass) << c.check.channel + 1 << ": " << c.check.words;
    EXPECT_TRUE(rig.result->allPass());
    EXPECT_EQ(SummaryWords(*rig.result), "8 of 8 loops pass");
    EXPECT_EQ(rig.gateway.State().system.mode, start);
    EXPECT_EQ(rig.result->mode.restore, jobs::ModeOutcome::Restore::Done);
    const std::vector<std::string> frames = rig.wire.framesSent();
    EXPECT_EQ(frames.back(), gw::WorkingModeFrame(static_cast<int>(start)));
    EXPECT_EQ(std::count(frames.begin(), frames.end(), kToModbus),
              start == sim::WorkingMode::ModbusRtu ? 2 : 1);
    EXPECT_EQ(rig.result->channels[0].instrument.identity.has_value(), true);
    EXPECT_TRUE(rig.result->channels[0].hart.before && rig.result->channels[0].hart.after);
  }
}

// Each way the simulator can publish a loop wrong is found on its channel, and the cause named.
TEST(LoopCheck, EachFaultFailsItsOwnChannelWithItsCause) {
  const struct {
    const char* name;
    void (sim::Gateway::*fault)(bool);
    int channel;
    Verdict verdict;
    const char* words;
  } cases[] = {
      {"word order", &sim::Gateway::PublishWrongWordOrder, sim::kWrongWordOrderChannel,
       Verdict::Mismatch, "matches with word order FF"},
      {"coefficient", &sim::Gateway::PublishWrongCoefficient, sim::kWrongCoefficientChannel,
       Verdict::Mismatch, "times the measured value, not "},
      {"silent instrument", &sim::Gateway::SilenceInstrument, sim::kSilentInstrumentChannel,
       Verdict::NoHartAnswer, "no HART answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    (rig.gateway.*c.fault)(true);
    rig.wire.run(rig.job(Rig::all()));
    ASSERT_TRUE(rig.result);
    EXPECT_TRUE(rig.result->status.done()) << rig.result->status.words;
    EXPECT_EQ(rig.result->passed(), 7);
    EXPECT_FALSE(rig.result->allPass());
    const ChannelCheck& check = rig.result->channels[static_cast<std::size_t>(c.channel)].check;
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_NE(check.words.find(c.words), std::string::npos) << check.words;
    EXPECT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  }
}

// The first register read waits for the gateway's meter round after "MODBUS_RTU Mode" was set;
// with the settings given, none is read.
TEST(LoopCheck, RegistersAreReadAfterTheMeterRoundAndGivenSettingsAreNotReadAgain) {
  Rig reading;
  LoopCheckPlan plan;
  plan.channels = {0, 2};
  reading.wire.run(reading.job(plan));
  ASSERT_TRUE(reading.result);
  ASSERT_TRUE(reading.result->status.done()) << reading.result->status.words;
  const gw::GatewayConfig settings = reading.result->settings;
  const std::int64_t wait =
      gw::MeterRoundWaitMs(*settings.system.pollingInterval, gw::kChannelCount);
  EXPECT_EQ(reading.result->modbusWaitMs, wait);
  const auto& sent = reading.wire.sent;
  const auto toModbus = std::find_if(sent.begin() + 1, sent.end(),
                                     [](const auto& s) { return s.frame == kToModbus; });
  ASSERT_NE(toModbus, sent.end());
  EXPECT_GE((toModbus + 1)->at - toModbus->at, wait);

  Rig given;
  plan.settings = settings;
  given.wire.run(given.job(plan));
  ASSERT_TRUE(given.result);
  EXPECT_EQ(given.result->passed(), 2);
  for (const std::string& frame : given.wire.framesSent())
    EXPECT_FALSE(frame.starts_with("QQQ#QQ")) << frame;
  EXPECT_LT(given.wire.sent.size(), reading.wire.sent.size());
}

// The operator's stop while the gateway is in transparent mode: nothing more goes out, the
// outcome says the mode is to be set back, and the restore job's frame is the last one.
TEST(LoopCheck, AStopLeavesTheRestoreToItsOwner) {
  Rig rig;
  rig.wire.engine.start(rig.job(Rig::all()));
  ASSERT_TRUE(rig.runUntilFrames(20));
  ASSERT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::Transparent);
  rig.wire.engine.stop("cancelled");
  ASSERT_TRUE(rig.result);
  EXPECT_EQ(rig.result->status.kind, jobs::JobStatus::Kind::Stopped);
  EXPECT_EQ(rig.result->mode.restore, jobs::ModeOutcome::Restore::Pending);
  EXPECT_FALSE(rig.result->allPass());
  std::optional<jobs::ModeOutcome> restored;
  rig.wire.run(jobs::RestoreModeJob(rig.result->mode, jobs::LinkKind::Tcp,
                                    [&](const jobs::ModeOutcome& m) { restored = m; }));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->restore, jobs::ModeOutcome::Restore::Done);
  EXPECT_EQ(rig.wire.framesSent().back(), kToModbus);
  EXPECT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
}

TEST(LoopCheck, ALinkThatDiesSaysTheModeMayBeLeft) {
  Rig rig;
  rig.wire.engine.start(rig.job(Rig::all()));
  ASSERT_TRUE(rig.runUntilFrames(20));
  rig.wire.engine.linkLost("the connection was closed");
  ASSERT_TRUE(rig.result);
  EXPECT_EQ(rig.result->status.kind, jobs::JobStatus::Kind::LinkLost);
  EXPECT_EQ(rig.result->mode.restore, jobs::ModeOutcome::Restore::Failed);
  EXPECT_NE(jobs::ModeOutcomeWords(rig.result->mode).find("may be left"), std::string::npos);
  EXPECT_NE(SummaryWords(*rig.result).find("check ended early"), std::string::npos);
  // Channels it never compared have no verdict to show.
  EXPECT_LT(rig.result->channels.size(), 8u);
  for (const ChannelResult& c : rig.result->channels)
    EXPECT_NE(c.check.verdict, Verdict::NoModbusAnswer) << c.check.words;
}

}  // namespace
}  // namespace kv::loopcheck
