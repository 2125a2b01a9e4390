// Waiting in a benchmark while the Qt event loop runs: the window and its links go on working.
#pragma once
#include <functional>

namespace kv::bench {

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds.
bool RunUntil(const std::function<bool()>& done, int timeoutMs);
// Runs the event loop for `ms`.
void RunFor(int ms);

}  // namespace kv::bench
