// The --verbose trace of requests and replies.
#pragma once
#include <string>
#include <string_view>

namespace kv::sim {

// The bytes in hex, followed by their text in quotes when all of them are printable.
std::string DescribeBytes(std::string_view bytes);

// One line "<peer> <direction> <description>" on stdout.
void LogTraffic(std::string_view peer, std::string_view direction, std::string_view bytes);

}  // namespace kv::sim
