/*
 * Waits by running a nested Qt event loop that re-checks a condition on a 5 ms timer, so the
 * window's timers, sockets and paints keep being handled meanwhile.
 */
#include "event_wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace kv::bench {

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  // A condition already met returns at once, without entering the loop.
  if (done()) return true;
  QEventLoop loop;
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || elapsed.elapsed() > timeoutMs) loop.quit();
  });
  poll.start();
  loop.exec();
  return done();
}

void RunFor(int ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  // The extra second keeps the time-out from firing before `ms`; the 5 ms poll may overrun `ms` by
  // up to one tick.
  RunUntil([&] { return elapsed.elapsed() >= ms; }, ms + 1000);
}

}  // namespace kv::bench
