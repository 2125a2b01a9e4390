// The loop current test on the manual clock against the simulator's gateway in process: every
// point of eight channels in as many meter rounds as points; a wrong scale fails at 4 and 20 mA;
// an instrument that cannot be forced is left out before any is; every way of ending gives each
// loop back and then the gateway's mode, or says in words which instrument may still be fixed.
#include "loopcheck/current_test_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "gateway/system_frames.h"
#include "hart/hart_frames.h"
#include "hart/long_address.h"
#include "hart/reply_frames.h"
#include "hart/universal_commands.h"
#include "hart/write_requests.h"
#include "sim/gateway.h"
#include "sim/hart_instrument.h"
#include "sim/instrument_table.h"
#include "sim/loop_faults.h"
#include "support/scripted_gateway.h"

namespace kv::loopcheck {
namespace {

constexpr int kPreambles = 6;
const std::string kToModbus = "QQS#MD:1#";

// Command 40 to the simulator's instrument on `channel` at `milliamperes`.
std::string FixFrame(int channel, double milliamperes) {
  return *hart::UniversalRequestFrame(kPreambles, true, sim::InstrumentIdentity(channel),
                                      *hart::FindUniversalCommand(40),
                                      hart::FixedCurrentRequest(milliamperes).data);
}

struct Rig {
  sim::Gateway gateway;
  std::map<std::string, sim::Reply> replies;  // answered otherwise (nothing: silence)
  test::ScriptedGateway wire{[this](const std::string& frame) -> sim::Reply {
    if (const auto reply = replies.find(frame); reply != replies.end()) return reply->second;
    return gateway.Handle(frame, sim::Transport::Tcp, static_cast<double>(wire.clock.now()) / 1000);
  }};
  jobs::TransactionIds ids;
  std::optional<CurrentTestResult> result;

  Rig() { gateway.Handle(gw::WorkingModeFrame(1), sim::Transport::Tcp, 0); }
  engine::Job job(CurrentTestPlan plan) {
    return CurrentTestJob(std::move(plan), jobs::LinkKind::Tcp, kPreambles, ids, nullptr,
                          [this](const CurrentTestResult& r) { result = r; });
  }
  static CurrentTestPlan all() {
    CurrentTestPlan plan;
    for (int c = 0; c < gw::kChannelCount; ++c) plan.channels.push_back(c);
    return plan;
  }
  bool fixedAnywhere() const {
    return std::any_of(gateway.Instruments().begin(), gateway.Instruments().end(),
                       [](const sim::InstrumentState& s) { return s.fixedCurrent.has_value(); });
  }
  std::size_t indexOf(const std::string& frame, bool last = false) const {
    const auto frames = wire.framesSent();
    if (last) {
      const auto it = std::find(frames.rbegin(), frames.rend(), frame);
      return it == frames.rend() ? frames.size() : frames.size() - 1 - static_cast<std::size_t>(it - frames.rbegin());
    }
    return static_cast<std::size_t>(std::find(frames.begin(), frames.end(), frame) - frames.begin());
  }
};

TEST(CurrentTest, EveryPointOfEightChannelsPassesInOneMeterRoundEach) {
  Rig rig;
  rig.wire.run(rig.job(Rig::all()));
  ASSERT_TRUE(rig.result);
  EXPECT_TRUE(rig.result->status.done()) << rig.result->status.words;
  EXPECT_TRUE(rig.result->allPass()) << CurrentSummaryWords(*rig.result);
  EXPECT_EQ(CurrentSummaryWords(*rig.result), "8 of 8 channels pass");
  ASSERT_EQ(rig.result->channels.size(), 8u);
  for (const ChannelCurrentTest& c : rig.result->channels) {
    ASSERT_EQ(c.points.size(), 3u) << c.channel;
    for (const CurrentPoint& p : c.points) {
      EXPECT_EQ(p.verdict, PointVerdict::Pass) << c.channel << " at " << p.forced << ": " << p.words;
      ASSERT_TRUE(p.instrument && p.gateway);
      EXPECT_NEAR(*p.instrument, p.forced, 1e-4);
      EXPECT_NEAR(*p.gateway, p.forced, 1e-4);
    }
    ASSERT_TRUE(c.released);
    EXPECT_TRUE(c.released->confirmed) << c.released->words;
  }
  // Three points, three switches to "MODBUS_RTU Mode", and the guard's restore last of all,
  // after every instrument was given back.
  const auto frames = rig.wire.framesSent();
  EXPECT_EQ(std::count(frames.begin(), frames.end(), kToModbus), 4);
  EXPECT_EQ(frames.back(), kToModbus);
  EXPECT_LT(rig.indexOf(FixFrame(7, 0), true), frames.size() - 1);
  EXPECT_FALSE(rig.fixedAnywhere());
  EXPECT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  EXPECT_FALSE(rig.result->mayBeFixed());
  EXPECT_TRUE(rig.result->blindMs());
}

TEST(CurrentTest, AWrongScaleFailsAt4And20ButNotAt12) {
  Rig rig;
  rig.gateway.PublishWrongCurrentScale(true);
  CurrentTestPlan plan;
  plan.channels = {sim::kWrongCurrentScaleChannel, 1};
  rig.wire.run(rig.job(plan));
  ASSERT_TRUE(rig.result);
  const ChannelCurrentTest& wrong = rig.result->channels.at(0);
  ASSERT_EQ(wrong.points.size(), 3u);
  EXPECT_EQ(wrong.points[0].verdict, PointVerdict::Fail);
  EXPECT_EQ(wrong.points[1].verdict, PointVerdict::Pass) << wrong.points[1].words;
  EXPECT_EQ(wrong.points[2].verdict, PointVerdict::Fail);
  EXPECT_EQ(wrong.points[2].words, "the gateway publishes 20.4 mA for 20 mA");
  ASSERT_TRUE(wrong.points[0].difference);
  EXPECT_NEAR(*wrong.points[0].difference, -0.4, 1e-4);
  EXPECT_FALSE(wrong.passes(3));
  EXPECT_TRUE(rig.result->channels.at(1).passes(3));
  EXPECT_EQ(CurrentSummaryWords(*rig.result), "1 of 2 channels pass");
  EXPECT_FALSE(rig.fixedAnywhere());
}

// An instrument in multidrop mode is silent at polling address 0; one that refuses command 40
// drops out at once. Neither stops the others, and every instrument is identified before any is
// forced.
TEST(CurrentTest, AnInstrumentThatCannotBeForcedIsLeftOutAndTheOthersGoOn) {
  Rig rig;
  rig.gateway.MultidropInstrument(true);
  const hart::HartIdentity refusing = sim::InstrumentIdentity(2);
  rig.replies[FixFrame(2, 4)] = hart::LongReplyFrame(5, hart::LongAddressOf(true, refusing), 40,
                                                     11, 0, {});
  CurrentTestPlan plan;
  plan.channels = {1, 2, sim::kMultidropChannel};
  rig.wire.run(rig.job(plan));
  ASSERT_TRUE(rig.result);
  const ChannelCurrentTest& multidrop = rig.result->channels.at(2);
  EXPECT_FALSE(multidrop.identity);
  EXPECT_NE(multidrop.status.words.find("multidrop"), std::string::npos) << multidrop.status.words;
  EXPECT_TRUE(multidrop.points.empty());
  EXPECT_FALSE(multidrop.released);
  const ChannelCurrentTest& refused = rig.result->channels.at(1);
  EXPECT_EQ(refused.status.kind, jobs::JobStatus::Kind::Refused);
  EXPECT_NE(refused.status.words.find("in multidrop mode"), std::string::npos)
      << refused.status.words;
  EXPECT_FALSE(refused.released);  // never fixed, nothing to give back
  EXPECT_TRUE(rig.result->channels.at(0).passes(3));
  EXPECT_FALSE(rig.result->allPass());
  const auto frames = rig.wire.framesSent();
  const std::size_t lastIdentity =
      frames.size() - 1 -
      static_cast<std::size_t>(std::find(frames.rbegin(), frames.rend(),
                                         hart::Command0Frame(kPreambles, true)) -
                               frames.rbegin());
  EXPECT_LT(lastIdentity, rig.indexOf(FixFrame(1, 4)));
  EXPECT_FALSE(rig.fixedAnywhere());
}

// A stop at any moment leaves the instruments it fixed to GiveBackJob, which gives each loop back
// before the gateway's mode: the last frames are the release, then the restore.
TEST(CurrentTest, AStopAnywhereGivesEveryLoopBackThenTheMode) {
  // 17: command 40 is out, its reply not yet in; 23: the gateway in "MODBUS_RTU Mode" waits
  // for its meter round; 30: the second point under way.
  for (const std::size_t after : {std::size_t{17}, std::size_t{23}, std::size_t{30}}) {
    SCOPED_TRACE(after);
    Rig rig;
    CurrentTestPlan plan;
    plan.channels = {0, 1};
    rig.wire.engine.start(rig.job(plan));
    for (int ms = 0; ms < 600000 && rig.wire.sent.size() < after; ms += 5) rig.wire.clock.advance(5);
    rig.wire.engine.stop("cancelled");
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.result->status.kind, jobs::JobStatus::Kind::Stopped);
    EXPECT_EQ(rig.result->mode.restore, jobs::ModeOutcome::Restore::Pending);
    ASSERT_FALSE(rig.result->stillFixed.empty());
    EXPECT_TRUE(rig.fixedAnywhere());
    EXPECT_TRUE(rig.result->mayBeFixed());

    std::optional<jobs::GiveBack> back;
    rig.wire.run(jobs::GiveBackJob(rig.result->stillFixed, rig.result->mode, jobs::LinkKind::Tcp,
                                   kPreambles, [&back](const jobs::GiveBack& g) { back = g; }));
    ASSERT_TRUE(back);
    EXPECT_TRUE(jobs::AllReleased(back->released));
    EXPECT_EQ(back->mode.restore, jobs::ModeOutcome::Restore::Done);
    EXPECT_FALSE(rig.fixedAnywhere());
    EXPECT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
    const auto frames = rig.wire.framesSent();
    EXPECT_EQ(frames.back(), kToModbus);
    EXPECT_EQ(frames[frames.size() - 2], FixFrame(rig.result->stillFixed.back().channel, 0));
  }
}

// The link dies while an instrument is forced: nothing can give it back, and the result says
// which instrument may still be fixed and that the mode may be left.
TEST(CurrentTest, ALinkThatDiesSaysWhichInstrumentMayStillBeFixed) {
  Rig rig;
  CurrentTestPlan plan;
  plan.channels = {0};
  rig.wire.engine.start(rig.job(plan));
  for (int ms = 0; ms < 600000 && !rig.fixedAnywhere(); ms += 5) rig.wire.clock.advance(5);
  ASSERT_TRUE(rig.fixedAnywhere());
  rig.wire.engine.linkLost("the TCP connection was closed");
  ASSERT_TRUE(rig.result);
  EXPECT_EQ(rig.result->status.kind, jobs::JobStatus::Kind::LinkLost);
  EXPECT_TRUE(rig.result->mayBeFixed());
  EXPECT_FALSE(rig.result->allPass());
  EXPECT_NE(CurrentSummaryWords(*rig.result).find("the instrument on channel 1 may still be fixed at 4 mA"),
            std::string::npos)
      << CurrentSummaryWords(*rig.result);
  EXPECT_TRUE(jobs::ModeMayBeLeft(rig.result->mode));
}

// The release is not answered: tried twice, then said in words, and never a pass.
TEST(CurrentTest, AReleaseThatIsNotConfirmedSaysTheInstrumentMayStillBeFixed) {
  Rig rig;
  rig.replies[FixFrame(0, 0)] = std::nullopt;
  CurrentTestPlan plan;
  plan.channels = {0};
  plan.points = {4, 20};
  rig.wire.run(rig.job(plan));
  ASSERT_TRUE(rig.result);
  const ChannelCurrentTest& c = rig.result->channels.at(0);
  ASSERT_TRUE(c.released);
  EXPECT_FALSE(c.released->confirmed);
  EXPECT_NE(c.released->words.find("the instrument on channel 1 may still be fixed at 20 mA"),
            std::string::npos)
      << c.released->words;
  EXPECT_FALSE(c.passes(2));
  EXPECT_TRUE(rig.result->mayBeFixed());
  const auto frames = rig.wire.framesSent();
  // Two tries, each asked twice for want of an answer.
  EXPECT_EQ(std::count(frames.begin(), frames.end(), FixFrame(0, 0)), 4);
  EXPECT_NE(CurrentSummaryWords(*rig.result).find("may still be fixed at 20 mA"), std::string::npos);
  EXPECT_EQ(rig.result->mode.restore, jobs::ModeOutcome::Restore::Done);
}

TEST(CurrentTest, TheControlSystemsReadingIsComparedToo) {
  Rig rig;
  CurrentTestPlan plan;
  plan.channels = {0, 1};
  plan.points = {12};
  std::vector<double> asked;
  plan.ask = [&](const AskAt& at) {
    asked.push_back(at.milliamperes);
    at.entry->readings = {{0, 12.01}, {1, 12.5}};
    at.entry->done = true;
  };
  rig.wire.run(rig.job(plan));
  ASSERT_TRUE(rig.result);
  EXPECT_EQ(asked, std::vector<double>{12});
  const CurrentPoint& good = rig.result->channels.at(0).points.at(0);
  EXPECT_EQ(good.verdict, PointVerdict::Pass) << good.words;
  EXPECT_EQ(good.controlSystem, 12.01);
  const CurrentPoint& bad = rig.result->channels.at(1).points.at(0);
  EXPECT_EQ(bad.verdict, PointVerdict::Fail);
  EXPECT_EQ(bad.words, "the control system shows 12.5 mA");
}

TEST(CurrentTest, PointsOutsideTheLoopsRangeAreRefusedBeforeAnythingIsSent) {
  const struct {
    std::vector<double> points;
    double tolerance;
    const char* refusal;
  } cases[] = {
      {{4, 12, 20}, 0.02, ""},
      {{3.5, 23}, 0, ""},
      {{}, 0.02, "no point to test"},
      {{3.4}, 0.02, "a point must lie between 3.5 mA and 23 mA, not 3.4 mA"},
      {{24}, 0.02, "a point must lie between 3.5 mA and 23 mA, not 24 mA"},
      {{4}, -0.1, "the tolerance must be a finite number of mA, 0 or more"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckCurrentPlan(c.points, c.tolerance).value_or(""), c.refusal);
}

}  // namespace
}  // namespace kv::loopcheck
