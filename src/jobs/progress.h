// What a job reports as it goes: which of its steps is under way, for a progress bar.
#pragma once
#include <functional>
#include <string>

namespace kv::jobs {

struct Progress {
  int step = 0;          // 1-based: the exchange now going out
  int steps = 0;         // as planned so far (the loop check plans again once it has settings)
  std::string exchange;  // its name: "system query", "channels[2] coefficients"
};

using ProgressFn = std::function<void(const Progress&)>;

}  // namespace kv::jobs
