#include "link/event_gate.h"

#include <utility>

namespace kv {

EventGate::~EventGate() {
  if (held_) clock_.cancel(holdTask_);
}

void EventGate::post(std::function<void()> event) {
  if (held_) {
    deferred_.push_back(std::move(event));
    return;
  }
  event();
}

void EventGate::holdThen(Millis delay, std::function<void()> afterHold) {
  if (held_) {
    // The hold waits its turn behind what is already deferred, as a message would.
    deferred_.push_back(
        [this, delay, fn = std::move(afterHold)]() mutable { holdThen(delay, std::move(fn)); });
    return;
  }
  held_ = true;
  holdTask_ = clock_.callAfter(delay, [this, fn = std::move(afterHold)]() {
    holdTask_ = 0;
    try {
      fn();
    } catch (...) {
      // The failed event's error is reported first; the deferred ones still run, right after.
      holdTask_ = clock_.callAfter(0, [this] { release(); });
      throw;
    }
    release();
  });
}

void EventGate::release() {
  holdTask_ = 0;
  held_ = false;
  // A deferred event may hold again: the rest then stay queued until that hold ends.
  while (!held_ && !deferred_.empty()) {
    auto event = std::move(deferred_.front());
    deferred_.pop_front();
    try {
      event();
    } catch (...) {
      if (!held_ && !deferred_.empty()) {
        held_ = true;
        holdTask_ = clock_.callAfter(0, [this] { release(); });
      }
      throw;
    }
  }
}

}  // namespace kv
