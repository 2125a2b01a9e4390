// Where a reply to a read-holding-registers request ends, told from its first bytes.
#pragma once
#include <string_view>

#include "codec/frame_length.h"

namespace kv::modbus {

// RTU: slave, function 3, byte count, the data, CRC: 5 + byte count bytes (5 + 2N for N
// registers); an exception reply (function with bit 7 set): slave, function, code, CRC: 5 bytes.
// A reply with another function cannot be sized.
FrameLength RtuReplyLength(std::string_view received);

// TCP: the MBAP length field counts the bytes after it: 6 + length bytes in all.
FrameLength TcpReplyLength(std::string_view received);

}  // namespace kv::modbus
