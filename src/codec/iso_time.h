// Times in recordings: ISO 8601 in UTC with milliseconds, so that a record reads the same
// wherever it is opened and sorts as text.
#pragma once
#include <chrono>
#include <string>

namespace kv {

// "2026-12-12T09:05:03.042Z"
std::string IsoUtcText(std::chrono::system_clock::time_point time);

}  // namespace kv
