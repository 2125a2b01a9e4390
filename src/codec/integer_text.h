// The one text-to-integer conversion of the tool.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Optional '+' or '-' followed by one or more decimal digits, the value within 32 bits.
// Anything else, the empty text included, gives nothing.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// "'<text>' is not a valid integer value".
std::string InvalidIntegerMessage(std::string_view text);

}  // namespace kv
