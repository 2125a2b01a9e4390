// Bounded waits for the tests of the real links: the event loop runs while they wait.
#pragma once
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace kv::test {

// Runs the event loop for about `ms` milliseconds.
inline void RunEventsFor(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QEventLoop loop;
    QTimer::singleShot(std::min<qint64>(10, std::max<qint64>(1, deadline.remainingTime())), &loop,
                       &QEventLoop::quit);
    loop.exec();
  }
}

// Runs the event loop until `done` holds or `ms` milliseconds have passed; true when done.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace kv::test
