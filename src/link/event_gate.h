// Keeps the order of the program's own events while a reply intake waits.
// The intakes wait (300 ms serial, 500 ms TCP) so that more of a reply can arrive. Instead of
// holding the window's thread, the gate defers the intake and every program event that falls
// due meanwhile (timer ticks, further chunks); they run after the intake, in order, as if the
// thread had been held. Painting and operator input go on.
#pragma once
#include <deque>
#include <functional>

#include "clock/clock.h"

namespace kv {

class EventGate {
 public:
  explicit EventGate(Clock& clock) : clock_(clock) {}
  ~EventGate();
  EventGate(const EventGate&) = delete;
  EventGate& operator=(const EventGate&) = delete;
  // A program event: runs now, or after the hold ends if one is in force.
  void post(std::function<void()> event);
  // Holds for `delay` ms, then runs `afterHold`, then releases and runs what was deferred
  // (a deferred event may hold again; the rest then wait for that hold too).
  void holdThen(Millis delay, std::function<void()> afterHold);
  bool held() const { return held_; }

 private:
  void release();
  Clock& clock_;
  bool held_ = false;
  Clock::TaskId holdTask_ = 0;
  std::deque<std::function<void()>> deferred_;
};

}  // namespace kv
