// HART request frames in words, for the traffic log.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::hart {

// "HART command 3" for a request after its preambles, "HART frame" when the delimiter is no
// request's or the command byte is missing; none without preambles or with nothing after them.
std::optional<std::string> DescribeFrame(std::string_view frame);

}  // namespace kv::hart
