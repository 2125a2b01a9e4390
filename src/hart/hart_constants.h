// The bytes that frame every HART message, requests and replies alike.
#pragma once
#include <cstdint>

namespace kv::hart {

constexpr std::uint8_t kPreambleByte = 0xFF;
// Master to slave: short frame (polling address) and long frame (unique address).
constexpr std::uint8_t kShortRequestDelimiter = 0x02;
constexpr std::uint8_t kLongRequestDelimiter = 0x82;
// Slave to master: the replies to the short and the long requests.
constexpr std::uint8_t kShortReplyDelimiter = 0x06;
constexpr std::uint8_t kLongReplyDelimiter = 0x86;

}  // namespace kv::hart
