// What a request is, in words, for the traffic log: from its pending-request code (for what is
// received) or from the frame itself (for what is sent).
#pragma once
#include <string>
#include <string_view>

namespace kv {

// "system query", "HART command 3", "no request pending", ...
std::string DescribeRequest(int pendingRequest);

// "link check", "system query", "channel query 3", "set command DFOT (data formats)",
// "factory command", "HART command 3", "MODBUS RTU read: slave 1, 10 registers from 40001",
// "MODBUS TCP read: ..."; "unrecognised frame" otherwise.
std::string DescribeFrame(std::string_view frame);

}  // namespace kv
