// The one clock behind every delay of the program: timers, the serial read gap and the
// intake delays. The real clock runs on Qt's event loop; tests use ManualClock.
#pragma once
#include <cstdint>
#include <functional>

namespace kv {

using Millis = std::int64_t;

class Clock {
 public:
  using TaskId = std::uint64_t;
  virtual ~Clock() = default;
  virtual Millis now() const = 0;
  // Runs fn once, `delay` ms from now, on the window's thread. Tasks due at the same time run
  // in the order they were scheduled.
  virtual TaskId callAfter(Millis delay, std::function<void()> fn) = 0;
  // Cancelling a task that ran or was cancelled does nothing.
  virtual void cancel(TaskId id) = 0;
};

}  // namespace kv
