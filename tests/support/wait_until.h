// Bounded waits for tests on real links: runs the event loop until a condition holds or the
// deadline passes. Never a fixed sleep.
#pragma once
#include <functional>

namespace kv::test {

// true as soon as `done` holds; false when `timeoutMs` passed first.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs the event loop for `ms`, e.g. to see that nothing more happens.
void RunEventsFor(int ms);

}  // namespace kv::test
