// The bytes that frame every HART message, requests and replies alike.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hart {

constexpr std::uint8_t kPreambleByte = 0xFF;
// Master to slave: short frame (polling address) and long frame (unique address).
constexpr std::uint8_t kShortRequestDelimiter = 0x02;
constexpr std::uint8_t kLongRequestDelimiter = 0x82;
// Slave to master: the replies to the short and the long requests.
constexpr std::uint8_t kShortReplyDelimiter = 0x06;
constexpr std::uint8_t kLongReplyDelimiter = 0x86;
// The address after the delimiter: a polling address in a short frame, the unique address
// (manufacturer and device type, device id) in a long one.
constexpr std::size_t kShortAddressSize = 1;
constexpr std::size_t kLongAddressSize = 5;
// The single an instrument sends for a variable it does not have (7F A0 00 00, a NaN); a
// MODBUS reader meets it where the gateway passes the value on.
constexpr std::uint32_t kNotUsedBits = 0x7FA00000;

}  // namespace kv::hart
