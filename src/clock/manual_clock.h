// Virtual time for tests: nothing happens until advance().
#pragma once
#include <map>
#include <utility>

#include "clock/clock.h"

namespace kv {

class ManualClock : public Clock {
 public:
  Millis now() const override { return now_; }
  TaskId callAfter(Millis delay, std::function<void()> fn) override;
  void cancel(TaskId id) override;
  // Moves time forward by `ms`, running every task that falls due, in due order, each at its
  // own time (now() reads the task's due time while it runs). Tasks scheduled meanwhile run
  // too if they fall due within the step.
  void advance(Millis ms);
  // Runs what is due now without moving time.
  void runDue() { advance(0); }
  std::size_t pendingTasks() const { return tasks_.size(); }

 private:
  Millis now_ = 0;
  TaskId next_ = 1;
  std::map<std::pair<Millis, TaskId>, std::function<void()>> tasks_;
};

}  // namespace kv
