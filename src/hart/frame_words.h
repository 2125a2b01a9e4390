// HART request frames in words, for the traffic log, and the command a request carries.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::hart {

// The command of a request frame after its preambles (short or long address); none without
// preambles, with another delimiter, or when the frame stops before the command byte.
std::optional<std::uint8_t> RequestCommand(std::string_view frame);

// "HART command 3" for a request after its preambles, "HART frame" when the delimiter is no
// request's or the command byte is missing; none without preambles or with nothing after them.
std::optional<std::string> DescribeFrame(std::string_view frame);

}  // namespace kv::hart
