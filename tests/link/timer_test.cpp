/*
 * Drives Timer on a ManualClock through scripted scenarios and checks when it ticks. Each case
 * runs its steps in order, advancing the clock to each step's time before acting, and then runs on
 * to runUntil. The handler records clock.now() at every tick and may stop the timer itself. A
 * separate test checks that destroying a running timer leaves nothing scheduled.
 */
#include "link/timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/event_gate.h"
#include "clock/manual_clock.h"

namespace kv {
namespace {

// One scenario: what is done to a timer at which times, and when it must tick.
struct TimerCase {
  std::string name;
  Millis interval;
  // Step times are absolute and must not decrease, because the clock is advanced by their
  // difference from now.
  std::vector<std::pair<Millis, std::function<void(Timer&)>>> steps;  // (time, action)
  Millis runUntil;
  std::vector<Millis> ticks;
  // The handler stops the timer at its n-th tick (0: never).
  int stopAtTick = 0;
};

// Makes gtest print a case by its name wherever a parameter appears in a failure message.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class TimerRules : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerRules, TicksWhenTheRulesSay) {
  const TimerCase& c = GetParam();
  ManualClock clock;
  Timer timer(clock, c.interval);
  std::vector<Millis> ticks;
  timer.onTimer = [&] {
    ticks.push_back(clock.now());
    // Stopping from inside onTimer at tick n must prevent tick n+1.
    if (c.stopAtTick != 0 && static_cast<int>(ticks.size()) == c.stopAtTick) timer.stop();
  };
  for (const auto& [at, action] : c.steps) {
    // Steps at the same time, such as the two at 600, run back to back with no advance between
    // them.
    clock.advance(at - clock.now());
    action(timer);
  }
  clock.advance(c.runUntil - clock.now());
  EXPECT_EQ(ticks, c.ticks);
}

const auto Start = [](Timer& t) { t.start(); };
const auto Stop = [](Timer& t) { t.stop(); };
auto Interval(Millis ms) {
  return [ms](Timer& t) { t.setInterval(ms); };
}

// Start on a running timer keeps its countdown, and so does setting the interval it already has. A
// new interval counts from the moment of the change: 600 + 3000 gives the single tick at 3600. A
// zero interval stays silent until 200 is set at 500, which gives ticks at 700 and 900.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerRules,
    ::testing::Values(
        TimerCase{"RepeatsUntilStopped", 100, {{0, Start}, {350, Stop}}, 1000, {100, 200, 300}},
        TimerCase{"HandlerStopsAtFirstTick", 300, {{0, Start}}, 2000, {300}, 1},
        TimerCase{"HandlerStopsAtThirdTick", 100, {{0, Start}}, 2000, {100, 200, 300}, 3},
        TimerCase{
            "ReEnablingDoesNotRestartTheCountdown", 1000, {{0, Start}, {600, Start}}, 1500, {1000}},
        TimerCase{"SameIntervalDoesNotRestart",
                  3000,
                  {{0, Start}, {1000, Interval(3000)}, {1000, Start}},
                  3500,
                  {3000}},
        TimerCase{"NewIntervalRestartsFromTheChange",
                  1000,
                  {{0, Start}, {600, Interval(3000)}, {600, Start}},
                  4000,
                  {3600}},
        TimerCase{"NewIntervalWhileStoppedOnlyTakesEffectAtStart",
                  1000,
                  {{0, Interval(3000)}, {500, Start}},
                  4000,
                  {3500}},
        TimerCase{"StopCancelsAndStartCountsAfresh",
                  1000,
                  {{0, Start}, {900, Stop}, {950, Start}},
                  2000,
                  {1950}},
        TimerCase{"ZeroIntervalNeverFiresUntilGivenOne",
                  0,
                  {{0, Start}, {500, Interval(200)}},
                  1000,
                  {700, 900}}),
    [](const auto& info) { return info.param.name; });

// The timer must cancel its scheduled task when destroyed. Otherwise advancing the clock would run
// an onTimer that belongs to a timer already gone.
TEST(Timer, DestroyedTimerLeavesNoTaskBehind) {
  ManualClock clock;
  int ticks = 0;
  {
    Timer timer(clock, 100);
    timer.onTimer = [&] { ++ticks; };
    timer.start();
  }
  EXPECT_EQ(clock.pendingTasks(), 0u);
  clock.advance(500);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace kv
