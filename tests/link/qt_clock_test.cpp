/*
 * Runs QtClock on the real Qt event loop. A task queued with callAfter runs only once the loop
 * runs, in due order and no sooner than its delay, and a cancelled task never runs. A task may
 * queue more tasks, and pending tasks are dropped along with their clock. A running task may
 * cancel itself and destroy its own clock.
 */
#include "link/qt_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "event_wait.h"

namespace kv {
namespace {

struct TaskRun {
  std::string name;
  Millis at;
};

TEST(QtClock, RunsTasksOnTheEventLoopInDueOrderAndNotBeforeTheirDelay) {
  QtClock clock;
  std::vector<TaskRun> runs;
  const Millis start = clock.now();
  auto task = [&](std::string name) { return [&, name] { runs.push_back({name, clock.now()}); }; };
  clock.callAfter(60, task("a"));
  clock.callAfter(20, task("b"));
  const auto cancelled = clock.callAfter(20, task("cancelled"));
  // c has the same 20 ms delay as b but is queued later, so it runs after b. The task it queues
  // falls due near 30 ms, ahead of a.
  clock.callAfter(20, [&] {
    runs.push_back({"c", clock.now()});
    clock.callAfter(10, task("from c"));
  });
  clock.cancel(cancelled);
  EXPECT_TRUE(runs.empty()) << "nothing runs before the event loop does";

  ASSERT_TRUE(test::WaitUntil([&] { return runs.size() >= 4; }));
  test::RunEventsFor(50);

  std::vector<std::string> order;
  for (const auto& run : runs) order.push_back(run.name);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "from c", "a"}));
  EXPECT_GE(runs[0].at - start, 20);
  EXPECT_GE(runs[2].at - start, 30);
  EXPECT_GE(runs[3].at - start, 60);
}

TEST(QtClock, PendingTasksDieWithTheClock) {
  bool ran = false;
  {
    QtClock clock;
    clock.callAfter(0, [&] { ran = true; });
  }
  test::RunEventsFor(30);
  EXPECT_FALSE(ran);
}

TEST(QtClock, ATaskMayCancelItselfAndDestroyItsClock) {
  auto clock = std::make_unique<QtClock>();
  bool ran = false;
  Clock::TaskId self = 0;
  self = clock->callAfter(0, [&] {
    clock->cancel(self);
    clock.reset();
    ran = true;
  });
  ASSERT_TRUE(test::WaitUntil([&] { return ran; }));
  EXPECT_EQ(clock, nullptr);
}

}  // namespace
}  // namespace kv
