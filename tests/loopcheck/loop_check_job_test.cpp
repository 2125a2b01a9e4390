// The loop check on the manual clock against the simulator's gateway in process: every loop
// passes from either working mode, with the mode found set back last; an instrument that gives no
// values leaves its loop not proven; the settings are read before the mode is changed and the
// registers only after the gateway's meter round; the time the control system was without data
// is measured; a stop leaves the restore to its owner, and the restore job's mode set is the last
// frame the gateway sees; a restore that is not answered is tried again, and a link that dies or
// a restore that fails twice says the mode may be left.
#include "loopcheck/loop_check_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "gateway/meter_polling.h"
#include "gateway/system_frames.h"
#include "hart/hart_frames.h"
#include "hart/reply_frames.h"
#include "hart/universal_commands.h"
#include "jobs/link_kind.h"
#include "sim/gateway.h"
#include "sim/hart_instrument.h"
#include "sim/loop_faults.h"
#include "support/scripted_gateway.h"

namespace kv::loopcheck {
namespace {

constexpr int kPreambles = 6;
const std::string kToModbus = "QQS#MD:1#";
const std::string kToTransparent = "QQS#MD:0#";

constexpr Millis kTurnaround = 10;  // the scripted gateway's

struct Rig {
  sim::Gateway gateway;
  // Working-mode sets answered before the gateway stops answering them; none: all.
  std::optional<int> modeSetsAnswered;
  // Frames answered otherwise than the simulator would (nothing: silence).
  std::map<std::string, sim::Reply> replies;
  test::ScriptedGateway wire{[this](const std::string& frame) -> sim::Reply {
    if (frame.starts_with("QQS#MD:") && modeSetsAnswered && (*modeSetsAnswered)-- <= 0)
      return std::nullopt;
    if (const auto reply = replies.find(frame); reply != replies.end()) return reply->second;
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
    // Found in transparent mode, the control system had no data to miss.
    EXPECT_EQ(rig.result->blindMs().has_value(), start == sim::WorkingMode::ModbusRtu);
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
    const char* summary;
  } cases[] = {
      {"word order", &sim::Gateway::PublishWrongWordOrder, sim::kWrongWordOrderChannel,
       Verdict::Mismatch, "matches with word order FF", "7 of 8 loops pass, 1 mismatch"},
      {"coefficient", &sim::Gateway::PublishWrongCoefficient, sim::kWrongCoefficientChannel,
       Verdict::Mismatch, "times the measured value, not ", "7 of 8 loops pass, 1 mismatch"},
      {"silent instrument", &sim::Gateway::SilenceInstrument, sim::kSilentInstrumentChannel,
       Verdict::NoHartAnswer, "no HART answer", "7 of 8 loops pass, 1 no HART answer"},
      // It answers, but with no values nothing is proven.
      {"busy instrument", &sim::Gateway::BusyInstrument, sim::kBusyInstrumentChannel,
       Verdict::NotProven,
       "not proven: the instrument answered command 3 \"device is busy\" (32): no values to "
       "compare",
       "7 of 8 loops pass, 1 not proven"},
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
    EXPECT_EQ(SummaryWords(*rig.result), c.summary);
    EXPECT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  }
}

// An instrument that answers its identity but gives no values of command 3 (no reply to it, a
// reply without data) proves nothing: its loop is not proven, in words that say why.
TEST(LoopCheck, AnInstrumentWithoutValuesLeavesItsLoopNotProven) {
  constexpr int kChannel = 4;
  const hart::HartIdentity identity = sim::InstrumentIdentity(kChannel);
  const std::string command3 =
      *hart::UniversalRequestFrame(kPreambles, true, identity, *hart::FindUniversalCommand(3));
  const std::string noData = hart::LongReplyFrame(hart::kDefaultReplyPreambles,
                                                  hart::LongAddressOf(true, identity), 3, 0, 0, {});
  const struct {
    const char* name;
    sim::Reply reply;
    const char* words;
  } cases[] = {
      {"no reply", std::nullopt,
       "not proven: no reply to command 3 (channel 5 HART command 3: no answer (no reply within "
       "3000 ms, 2 attempts)): no values to compare"},
      {"a reply without data", noData,
       "not proven: the instrument's reply to command 3 holds no values to compare"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.replies[command3] = c.reply;
    rig.wire.run(rig.job(Rig::all()));
    ASSERT_TRUE(rig.result);
    EXPECT_TRUE(rig.result->status.done()) << rig.result->status.words;
    const ChannelCheck& check = rig.result->channels[kChannel].check;
    EXPECT_EQ(check.verdict, Verdict::NotProven);
    EXPECT_EQ(check.words, c.words);
    EXPECT_FALSE(rig.result->allPass());
    EXPECT_EQ(SummaryWords(*rig.result), "7 of 8 loops pass, 1 not proven");
  }
}

// The settings go out while the gateway still answers the control system: no query of them after
// the first mode set.
TEST(LoopCheck, TheSettingsAreReadBeforeTheModeIsChanged) {
  Rig rig;
  rig.wire.run(rig.job(Rig::all()));
  ASSERT_TRUE(rig.result);
  ASSERT_TRUE(rig.result->status.done()) << rig.result->status.words;
  const std::vector<std::string> frames = rig.wire.framesSent();
  const auto firstSet = std::find(frames.begin(), frames.end(), kToTransparent);
  ASSERT_NE(firstSet, frames.end());
  EXPECT_EQ(std::count_if(frames.begin(), firstSet,
                          [](const std::string& f) { return f.starts_with("QQQ#QQ"); }),
            gw::kChannelCount);
  EXPECT_TRUE(std::none_of(firstSet, frames.end(),
                           [](const std::string& f) { return f.starts_with("QQQ#"); }));
}

// On the clock: from the switch to "Transparent Mode" sent to the restore accepted, less the
// check's own time in "MODBUS_RTU Mode", where the control system was answered. A mode set is
// accepted once its reply has ended by the quiet gap.
TEST(LoopCheck, TheTimeTheControlSystemWasWithoutDataIsMeasured) {
  Rig rig;
  rig.wire.run(rig.job(Rig::all()));
  ASSERT_TRUE(rig.result);
  ASSERT_TRUE(rig.result->status.done()) << rig.result->status.words;
  std::vector<Millis> sets;  // switch, "MODBUS_RTU Mode", "Transparent Mode", restore
  for (const auto& s : rig.wire.sent)
    if (s.frame.starts_with("QQS#MD:")) sets.push_back(s.at);
  ASSERT_EQ(sets.size(), 4u);
  const Millis accepted = kTurnaround + jobs::QuietGapOf(jobs::LinkKind::Tcp);
  const Millis inModbus = sets[2] - (sets[1] + accepted);
  EXPECT_EQ(rig.result->modbusMs, inModbus);
  EXPECT_GE(inModbus, rig.result->modbusWaitMs);
  EXPECT_EQ(rig.result->blindMs(), sets[3] + accepted - sets[0] - inModbus);
}

// The gateway stops answering mode sets after the check's own: the restore goes out again, and
// the outcome says the gateway may be left in transparent mode, however well the loops did.
TEST(LoopCheck, ARestoreThatIsNotAnsweredIsTriedAgainAndThenSaysTheModeMayBeLeft) {
  Rig rig;
  rig.modeSetsAnswered = 3;
  rig.wire.run(rig.job(Rig::all()));
  ASSERT_TRUE(rig.result);
  EXPECT_TRUE(rig.result->status.done()) << rig.result->status.words;
  EXPECT_EQ(rig.result->passed(), 8);
  const std::vector<std::string> frames = rig.wire.framesSent();
  ASSERT_GE(frames.size(), 4u);
  // Two tries of the restore, each sent again at its time-out.
  EXPECT_EQ(std::vector<std::string>(frames.end() - 4, frames.end()),
            std::vector<std::string>(4, kToModbus));
  EXPECT_EQ(std::count(frames.begin(), frames.end(), kToModbus), 5);
  EXPECT_EQ(rig.result->mode.restore, jobs::ModeOutcome::Restore::Failed);
  EXPECT_EQ(rig.result->mode.words,
            "set \"MODBUS_RTU Mode\" again: no answer (no reply within 3000 ms, 2 attempts): the "
            "gateway may be left in \"Transparent Mode\" and not answer the control system");
  EXPECT_EQ(rig.result->blindMs(), std::nullopt);
  EXPECT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::Transparent);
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

// One count of the check's exchanges: what it sends when every instrument answers, what its
// progress counts to, and what the estimate before it is made of; a channel known to be disabled
// takes none.
TEST(LoopCheck, SendsTheExchangesCountedBeforeIt) {
  Rig reading;
  std::vector<jobs::Progress> progress;
  LoopCheckPlan plan = Rig::all();
  const auto run = [&progress](Rig& rig, const LoopCheckPlan& p) {
    progress.clear();
    rig.wire.run(LoopCheckJob(
        p, jobs::LinkKind::Tcp, kPreambles, rig.ids,
        [&progress](const jobs::Progress& step) { progress.push_back(step); },
        [&rig](const LoopCheckResult& r) { rig.result = r; }));
  };
  run(reading, plan);
  ASSERT_TRUE(reading.result);
  ASSERT_TRUE(reading.result->status.done()) << reading.result->status.words;
  const auto total = static_cast<std::size_t>(ExchangesOf(plan).total());
  EXPECT_EQ(reading.wire.sent.size(), total);
  ASSERT_EQ(progress.size(), total);
  EXPECT_EQ(progress.back().step, progress.back().steps);

  Rig given;
  plan.settings = reading.result->settings;
  plan.settings->channels[2].enable = false;
  run(given, plan);
  ASSERT_TRUE(given.result);
  EXPECT_EQ(given.result->checked(), 7);
  EXPECT_EQ(given.wire.sent.size(), static_cast<std::size_t>(ExchangesOf(plan).total()));
  EXPECT_EQ(ExchangesOf(plan).hartCommands, 7 * 5);
  EXPECT_EQ(progress.back().step, progress.back().steps);
}

// The estimate takes the meter polling interval when it is known, else the longest the gateway
// allows, and says which.
TEST(LoopCheck, TheEstimateAssumesTheLongestMeterRoundWhenTheSettingsAreNotKnown) {
  Rig reading;
  reading.wire.run(reading.job(Rig::all()));
  ASSERT_TRUE(reading.result);
  LoopCheckPlan plan = Rig::all();
  const DurationEstimate unknown = EstimatedDuration(plan);
  plan.settings = reading.result->settings;
  const DurationEstimate known = EstimatedDuration(plan);
  EXPECT_TRUE(unknown.worstCase);
  EXPECT_FALSE(known.worstCase);
  EXPECT_EQ(unknown.ms - known.ms,
            gw::LongestMeterRoundWaitMs() -
                gw::MeterRoundWaitMs(*plan.settings->system.pollingInterval, gw::kChannelCount));
  plan.settings->system.pollingInterval.reset();
  EXPECT_TRUE(EstimatedDuration(plan).worstCase);
  EXPECT_EQ(DurationWords({14000, false}), "about 14 s");
  EXPECT_EQ(DurationWords({94001, true}), "at most 95 s (settings not known)");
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
