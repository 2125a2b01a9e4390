// Replies as an instrument sends them, for a simulated instrument and for tests: a long-frame
// reply with its response code, device status and data.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "hart/long_address.h"

namespace kv::hart {

// The preambles an instrument sends when nothing else is set.
constexpr int kDefaultReplyPreambles = 5;

// `preambleCount` preambles (at least one), 86, the address, command, byte count, response
// code, device status, data, checksum. An instrument echoes the master bit of the request's
// address; `address` is sent as given. Data past 253 bytes is left out, so that the byte count
// always tells the truth.
std::string LongReplyFrame(int preambleCount, const LongAddress& address, std::uint8_t command,
                           std::uint8_t responseCode, std::uint8_t deviceStatus,
                           std::string_view data);

}  // namespace kv::hart
