#include "link/timer.h"

#include "link/event_gate.h"

namespace kv {

Timer::Timer(Clock& clock, Millis interval, EventGate* gate)
    : clock_(clock), gate_(gate), interval_(interval) {}

Timer::~Timer() { clock_.cancel(task_); }

void Timer::setInterval(Millis interval) {
  if (interval == interval_) return;
  interval_ = interval;
  if (enabled_) schedule();
}

void Timer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;  // a running timer keeps its countdown
  enabled_ = enabled;
  if (enabled_) {
    schedule();
  } else {
    clock_.cancel(task_);
    task_ = 0;
    tickPending_ = false;
  }
}

// (Re)starts the countdown; a tick still waiting in the gate belongs to the old one and lapses.
void Timer::schedule() {
  clock_.cancel(task_);
  task_ = 0;
  tickPending_ = false;
  // An interval of 0 or less never fires, though the timer counts as enabled.
  if (interval_ <= 0) return;
  task_ = clock_.callAfter(interval_, [this] { due(); });
}

void Timer::due() {
  // The countdown goes on from this tick, whatever the handler or the gate do.
  task_ = clock_.callAfter(interval_, [this] { due(); });
  if (!gate_) {
    if (onTimer) onTimer();
    return;
  }
  if (tickPending_) return;  // ticks do not pile up while the gate holds
  tickPending_ = true;
  std::weak_ptr<Timer*> alive = self_;
  gate_->post([alive] {
    auto self = alive.lock();
    if (!self) return;
    Timer* timer = *self;
    if (!timer->tickPending_) return;
    timer->tickPending_ = false;
    if (timer->enabled_ && timer->onTimer) timer->onTimer();
  });
}

}  // namespace kv
