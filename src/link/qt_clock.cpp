#include "link/qt_clock.h"

#include <QTimer>
#include <algorithm>

namespace kv {

QtClock::QtClock() { elapsed_.start(); }

QtClock::~QtClock() = default;  // context_ owns and deletes the pending timers

Millis QtClock::now() const { return elapsed_.elapsed(); }

Clock::TaskId QtClock::callAfter(Millis delay, std::function<void()> fn) {
  const TaskId id = next_++;
  auto* timer = new QTimer(&context_);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, &context_, [this, id, timer, fn = std::move(fn)]() {
    timers_.erase(id);
    timer->deleteLater();
    // A copy, so the task may cancel itself, schedule others or destroy what holds this clock.
    auto task = fn;
    task();
  });
  timers_.emplace(id, timer);
  timer->start(static_cast<int>(std::clamp<Millis>(delay, 0, 0x7fffffff)));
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
