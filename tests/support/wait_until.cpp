/*
 * Both waits spin the event loop in 10 ms slices, so signals and socket data keep arriving between
 * checks.
 */
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace kv::test {

namespace {
void RunSlice(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
}  // namespace

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    // Checked only after done(), so a condition that already holds returns true even with
    // timeoutMs 0.
    if (elapsed.elapsed() > timeoutMs) return false;
    RunSlice(10);
  }
  return true;
}

void RunEventsFor(int ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < ms) RunSlice(10);
}

}  // namespace kv::test
