#include "link/qt_clock.h"

#include <QTimer>
#include <algorithm>

namespace kv {

QtClock::QtClock() { elapsed_.start(); }

QtClock::~QtClock() = default;  // context_ owns and deletes the pending timers

Millis QtClock::now() const { return elapsed_.elapsed(); }

Clock::TaskId QtClock::callAfter(Millis delay, std::function<void()> fn) {
  const TaskId id = next_++;
  const Millis clamped = std::clamp<Millis>(delay, 0, 0x7fffffff);
  const Millis due = now() + clamped;
  auto* timer = new QTimer(&context_);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, &context_,
                   [this, id, due, timer, fn = std::move(fn)]() {
                     // Windows' timers may fire a millisecond before the elapsed timer says it is
                     // time: a task is never run early, it waits for the rest.
                     if (const Millis left = due - now(); left > 0) {
                       timer->start(static_cast<int>(left));
                       return;
                     }
                     timers_.erase(id);
                     timer->deleteLater();
                     // A copy, so the task may cancel itself, schedule others or destroy what holds
                     // this clock.
                     auto task = fn;
                     task();
                   });
  timers_.emplace(id, timer);
  timer->start(static_cast<int>(clamped));
  return id;
}

void QtClock::cancel(TaskId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

}  // namespace kv
