// The real clock on Qt's event loop.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <unordered_map>

#include "clock/clock.h"

class QTimer;

namespace kv {

class QtClock : public Clock {
 public:
  QtClock();
  ~QtClock() override;
  Millis now() const override;
  TaskId callAfter(Millis delay, std::function<void()> fn) override;
  void cancel(TaskId id) override;

 private:
  QElapsedTimer elapsed_;
  // Parent of every pending timer, so destroying the clock deletes them with it.
  QObject context_;
  TaskId next_ = 1;
  // Task id to its pending timer; removed when the task runs or is cancelled.
  std::unordered_map<TaskId, QTimer*> timers_;
};

}  // namespace kv
