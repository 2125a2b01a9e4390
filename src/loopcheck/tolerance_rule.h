// What a loop check's tolerance may be, for every place that takes one from a person.
#pragma once
#include <cmath>

namespace kv::loopcheck {

// Finite and not negative: infinity would let every value pass, NaN would fail every one.
inline bool UsableTolerance(double value) { return std::isfinite(value) && value >= 0; }

}  // namespace kv::loopcheck
