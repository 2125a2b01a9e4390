/*
 * Tests a clock that moves only when told to. callAfter queues a task with a delay and returns a
 * handle for cancel. advance steps time forward and runs each task that falls due, at its own due
 * time. runDue runs whatever is already due without moving time.
 */
#include "clock/manual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

using Log = std::vector<std::pair<std::string, Millis>>;

// Due times 10 and 30 are each shared by two tasks, so the log shows tasks ordered by due time
// first and by callAfter order second. "late", due at 51, lies one past the 50 ms step and stays
// pending until advance(1).
TEST(ManualClock, RunsTasksInDueOrderTiesInSchedulingOrderEachAtItsTime) {
  ManualClock clock;
  Log log;
  auto task = [&](std::string name) { return [&, name] { log.emplace_back(name, clock.now()); }; };
  clock.callAfter(30, task("a"));
  clock.callAfter(10, task("b"));
  clock.callAfter(30, task("c"));
  clock.callAfter(10, task("d"));
  clock.callAfter(51, task("late"));

  clock.advance(50);

  EXPECT_EQ(log, (Log{{"b", 10}, {"d", 10}, {"a", 30}, {"c", 30}}));
  EXPECT_EQ(clock.now(), 50);
  EXPECT_EQ(clock.pendingTasks(), 1u);
  clock.advance(1);
  EXPECT_EQ(log.back(), (std::pair<std::string, Millis>{"late", 51}));
}

// Delays set inside a running task count from the time it ran (10). So 0 runs at 10 and 5 runs at
// 15, both inside the 50 ms step. 100 falls due at 110, which only the second advance of 60
// reaches.
TEST(ManualClock, TasksScheduledByTasksRunWhenTheyFallDueWithinTheStep) {
  ManualClock clock;
  Log log;
  clock.callAfter(10, [&] {
    log.emplace_back("first", clock.now());
    clock.callAfter(0, [&] { log.emplace_back("now", clock.now()); });
    clock.callAfter(5, [&] { log.emplace_back("soon", clock.now()); });
    clock.callAfter(100, [&] { log.emplace_back("later", clock.now()); });
  });

  clock.advance(50);
  EXPECT_EQ(log, (Log{{"first", 10}, {"now", 10}, {"soon", 15}}));

  clock.advance(60);
  EXPECT_EQ(log.back(), (std::pair<std::string, Millis>{"later", 110}));
}

TEST(ManualClock, CancelledTaskDoesNotRunAndCancellingTwiceOrAfterRunningIsHarmless) {
  ManualClock clock;
  int ran = 0;
  const auto kept = clock.callAfter(10, [&] { ++ran; });
  const auto dropped = clock.callAfter(10, [&] { ran += 100; });
  clock.cancel(dropped);
  clock.cancel(dropped);
  clock.advance(20);
  clock.cancel(kept);
  clock.cancel(12345);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(clock.pendingTasks(), 0u);
}

// Time is already 7, so runDue runs both the 0 and the -5 task at 7. The 1 ms task waits for a
// later advance.
TEST(ManualClock, RunDueRunsZeroDelayTasksWithoutMovingTime) {
  ManualClock clock;
  clock.advance(7);
  int ran = 0;
  clock.callAfter(0, [&] { ++ran; });
  clock.callAfter(-5, [&] { ++ran; });  // a delay in the past runs now, not earlier
  clock.callAfter(1, [&] { ran += 100; });
  clock.runDue();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(clock.now(), 7);
}

}  // namespace
}  // namespace kv
