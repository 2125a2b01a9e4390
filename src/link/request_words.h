// What a frame is, in words, for the traffic log.
#pragma once
#include <string>
#include <string_view>

namespace kv {

// "link check", "system query", "channel query 3", "set command DFOT (data formats)",
// "factory command", "HART command 3", "MODBUS RTU read: slave 1, 10 registers from 40001",
// "MODBUS TCP read: ..."; "unrecognised frame" otherwise.
std::string DescribeFrame(std::string_view frame);

}  // namespace kv
