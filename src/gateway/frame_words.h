// The gateway's command frames in words, for the traffic log.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::gw {

// "link check", "system query", "channel query 3", "set command DFOT (data formats)",
// "factory command"; none for a frame that is no gateway command.
std::optional<std::string> DescribeFrame(std::string_view frame);

}  // namespace kv::gw
