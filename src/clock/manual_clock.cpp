#include "clock/manual_clock.h"

#include <algorithm>

namespace kv {

Clock::TaskId ManualClock::callAfter(Millis delay, std::function<void()> fn) {
  const TaskId id = next_++;
  tasks_.emplace(std::make_pair(now_ + std::max<Millis>(delay, 0), id), std::move(fn));
  return id;
}

void ManualClock::cancel(TaskId id) {
  for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
    if (it->first.second == id) {
      tasks_.erase(it);
      return;
    }
  }
}

void ManualClock::advance(Millis ms) {
  const Millis end = now_ + std::max<Millis>(ms, 0);
  // Tasks may schedule or cancel others, so the earliest task is looked up afresh each time.
  while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
    auto node = tasks_.extract(tasks_.begin());
    now_ = node.key().first;
    node.mapped()();
  }
  now_ = end;
}

}  // namespace kv
