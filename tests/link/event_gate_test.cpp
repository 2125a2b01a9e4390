#include "link/event_gate.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "clock/manual_clock.h"
#include "link/timer.h"

namespace kv {
namespace {

using Log = std::vector<std::pair<std::string, Millis>>;

class EventGateTest : public ::testing::Test {
 protected:
  std::function<void()> note(std::string what) {
    return [this, what] { log.emplace_back(what, clock.now()); };
  }
  // A chunk arriving: the intake is posted, and holds before it takes the chunk in.
  void chunkArrives(std::string name, Millis hold, std::function<void()> alsoAfterHold = {}) {
    gate.post([this, name, hold, alsoAfterHold] {
      gate.holdThen(hold, [this, name, alsoAfterHold] {
        note(name)();
        if (alsoAfterHold) alsoAfterHold();
      });
    });
  }
  void advanceTo(Millis t) { clock.advance(t - clock.now()); }

  ManualClock clock;
  EventGate gate{clock};
  Log log;
};

TEST_F(EventGateTest, PostRunsAtOnceWhileNothingHolds) {
  gate.post(note("now"));
  EXPECT_FALSE(gate.held());
  EXPECT_EQ(log, (Log{{"now", 0}}));
}

TEST_F(EventGateTest, TickAndSecondChunkDuringAHoldRunAfterTheHeldIntakeInOrder) {
  Timer timer(clock, 250, &gate);
  timer.onTimer = note("tick");
  timer.start();

  advanceTo(100);
  chunkArrives("intake 1", 300);  // holds 100..400; the tick falls due at 250
  advanceTo(300);
  chunkArrives("intake 2", 300);  // waits for the first, then holds 400..700
  EXPECT_TRUE(gate.held());
  advanceTo(800);
  timer.stop();

  // The countdown went on during the holds: its ticks were due at 250, 500 and 750.
  EXPECT_EQ(
      log,
      (Log{{"intake 1", 400}, {"tick", 400}, {"intake 2", 700}, {"tick", 700}, {"tick", 750}}));
  EXPECT_FALSE(gate.held());
}

// A tick stays behind every chunk that arrived before it fell due, however the holds chain:
// ticks that came due while an intake held must not run ahead of the next chunk's intake.
TEST_F(EventGateTest, TicksFallingDueAcrossChainedHoldsStayBehindTheChunksBeforeThem) {
  Timer timer(clock, 100, &gate);
  timer.onTimer = note("tick");
  timer.start();

  advanceTo(50);
  chunkArrives("intake A", 300);  // holds 50..350; ticks due at 100, 200, 300
  advanceTo(150);
  chunkArrives("intake B", 300);  // after the tick due at 100; holds 350..650
  advanceTo(370);
  chunkArrives("intake C", 300);  // before the tick due at 400; holds 650..950
  advanceTo(960);
  timer.stop();

  EXPECT_EQ(
      log,
      (Log{{"intake A", 350}, {"tick", 350}, {"intake B", 650}, {"intake C", 950}, {"tick", 950}}));
}

struct StoppedDuringHoldCase {
  std::string name;
  bool restart;
  std::vector<Millis> ticks;
};

class TickDeferredByHold : public ::testing::TestWithParam<StoppedDuringHoldCase> {};

TEST_P(TickDeferredByHold, RunsOnlyIfItsTimerIsStillRunningTheSameCountdown) {
  ManualClock clock;
  EventGate gate(clock);
  Timer timeout(clock, 1000, &gate);
  std::vector<Millis> ticks;
  timeout.onTimer = [&] {
    ticks.push_back(clock.now());
    timeout.stop();
  };
  timeout.start();
  clock.advance(900);
  // The reply's intake holds 900..1200 and stops the time-out (and maybe starts it afresh).
  gate.holdThen(300, [&] {
    timeout.stop();
    if (GetParam().restart) timeout.start();
  });
  clock.advance(5000);
  EXPECT_EQ(ticks, GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Cases, TickDeferredByHold,
                         ::testing::Values(StoppedDuringHoldCase{"Stopped", false, {}},
                                           StoppedDuringHoldCase{"Restarted", true, {2200}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EventGateTest, TicksDueDuringAHoldRunOnceAfterItAndTheCountdownGoesOn) {
  Timer timer(clock, 100, &gate);
  timer.onTimer = note("tick");
  timer.start();
  advanceTo(50);
  gate.holdThen(310, note("held"));  // 50..360 covers the ticks due at 100, 200 and 300
  advanceTo(550);
  EXPECT_EQ(log, (Log{{"held", 360}, {"tick", 360}, {"tick", 400}, {"tick", 500}}));
}

TEST_F(EventGateTest, AHoldAskedForWhileHeldWaitsItsTurnAndHoldsTheRest) {
  gate.holdThen(100, note("a"));
  advanceTo(10);
  gate.post(note("b"));
  advanceTo(20);
  gate.holdThen(50, note("c"));  // starts when its turn comes, at 100
  advanceTo(30);
  gate.post(note("d"));  // behind c's hold
  advanceTo(200);
  EXPECT_EQ(log, (Log{{"a", 100}, {"b", 100}, {"c", 150}, {"d", 150}}));
}

TEST_F(EventGateTest, AFailingHeldEventStillLetsTheDeferredOnesRunInOrder) {
  gate.holdThen(100, [] { throw std::runtime_error("intake failed"); });
  advanceTo(50);
  gate.post(note("b"));
  gate.post(note("c"));
  EXPECT_THROW(clock.advance(50), std::runtime_error);
  gate.post(note("d"));  // must not overtake b and c
  clock.runDue();
  EXPECT_EQ(log, (Log{{"b", 100}, {"c", 100}, {"d", 100}}));
  EXPECT_FALSE(gate.held());
}

struct ThrowingDeferredCase {
  std::string name;
  bool holdsBeforeThrowing;
  Log log;
};

void PrintTo(const ThrowingDeferredCase& c, std::ostream* os) { *os << c.name; }

class DeferredEventThrows : public EventGateTest,
                            public ::testing::WithParamInterface<ThrowingDeferredCase> {};

// A deferred event that fails: its error comes out first, and the events deferred behind it
// still run in order, right after it or after the hold it started, before anything posted later.
TEST_P(DeferredEventThrows, TheRestStillRunInOrderBeforeLaterEvents) {
  gate.holdThen(100, note("a"));
  advanceTo(50);
  gate.post([this] {
    if (GetParam().holdsBeforeThrowing) gate.holdThen(100, note("b's hold"));
    throw std::runtime_error("event failed");
  });
  gate.post(note("c"));
  gate.post(note("d"));
  EXPECT_THROW(advanceTo(100), std::runtime_error);
  gate.post(note("e"));  // must not overtake c and d
  advanceTo(300);
  EXPECT_EQ(log, GetParam().log);
  EXPECT_FALSE(gate.held());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeferredEventThrows,
    ::testing::Values(
        ThrowingDeferredCase{
            "RestRunRightAfter", false, {{"a", 100}, {"c", 100}, {"d", 100}, {"e", 100}}},
        ThrowingDeferredCase{"RestWaitForTheHoldItStarted",
                             true,
                             {{"a", 100}, {"b's hold", 200}, {"c", 200}, {"d", 200}, {"e", 200}}}),
    [](const auto& info) { return info.param.name; });

TEST(EventGate, DestroyedWhileHoldingLeavesNoTaskBehind) {
  ManualClock clock;
  bool ran = false;
  {
    EventGate gate(clock);
    gate.holdThen(100, [&] { ran = true; });
  }
  EXPECT_EQ(clock.pendingTasks(), 0u);
  clock.advance(200);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kv
