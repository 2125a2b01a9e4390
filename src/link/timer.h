// A repeating timer with the rules the handlers rely on: enabling a running timer with its
// interval unchanged does not restart the countdown; changing the interval restarts it.
// It keeps firing until its handler stops it.
#pragma once
#include <functional>
#include <memory>

#include "clock/clock.h"

namespace kv {

class EventGate;

class Timer {
 public:
  // Ticks go through `gate` when given: a tick that falls due while the gate holds runs after
  // the hold, and only if the timer is still enabled then.
  Timer(Clock& clock, Millis interval, EventGate* gate = nullptr);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  Millis interval() const { return interval_; }
  void setInterval(Millis interval);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  void start() { setEnabled(true); }
  void stop() { setEnabled(false); }

  std::function<void()> onTimer;

 private:
  void schedule();
  void due();
  Clock& clock_;
  EventGate* gate_;
  Millis interval_;
  bool enabled_ = false;
  bool tickPending_ = false;
  Clock::TaskId task_ = 0;
  // Lets a tick still deferred in the gate see that its timer is gone.
  std::shared_ptr<Timer*> self_ = std::make_shared<Timer*>(this);
};

}  // namespace kv
