// MODBUS read requests in words, for the traffic log.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "modbus/reply_check.h"

namespace kv::modbus {

// "MODBUS RTU read: slave 1, 10 registers from 40001", "MODBUS TCP read: unit 3, ...".
std::string DescribeReadRequest(const ReadRequest& request);
// The words of the read request the frame is; none for any other frame.
std::optional<std::string> DescribeFrame(std::string_view frame);

}  // namespace kv::modbus
