// The status bytes inside the replies of commands 9 and 48 in words, one text per bit set,
// lowest bit first; a bit without a name is "bit N". (The two status bytes that open every
// reply are ResponseCodeText and DeviceStatusTexts in reply_check.h.)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kv::hart {

// Extended device status (commands 9 and 48).
std::vector<std::string> ExtendedDeviceStatusTexts(std::uint8_t status);

// Standardized status 0, 1, 2 or 3 of command 48 (`which` outside 0..3 names no bit).
std::vector<std::string> StandardizedStatusTexts(int which, std::uint8_t status);

// The analog channels flagged saturated or fixed in command 48: bit 0 is "channel 1".
std::vector<std::string> AnalogChannelTexts(std::uint8_t channels);

// A device variable's status in command 9: the process data quality (bits 7-6), the limit
// status (bits 5-4), "more status available" (bit 3), and the device family's bits (2-0) when
// any is set: "good, not limited", "bad, constant, more status available, family status 5".
std::string DeviceVariableStatusText(std::uint8_t status);

// The texts joined by ", "; "none" when there are none.
std::string JoinedOrNone(const std::vector<std::string>& texts);

}  // namespace kv::hart
