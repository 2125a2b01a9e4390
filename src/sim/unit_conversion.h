// The units an instrument can be set to (commands 35 and 44) and how it converts its values into
// them: the units of each quantity the instruments measure that a plant commonly uses.
#pragma once
#include <cstdint>
#include <optional>

namespace kv::sim {

// `value` in unit `from` as a value in unit `to`; none unless both are units the instruments
// know that measure the same quantity. Any unit converts into itself, unchanged.
std::optional<double> ConvertValue(double value, std::uint8_t from, std::uint8_t to);

}  // namespace kv::sim
