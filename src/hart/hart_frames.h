// HART request frames: preambles, delimiter, address, command, byte count, data, checksum.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "hart/hart_identity.h"

namespace kv::hart {

// The frame buffer holds 256 bytes: the preamble setting n (n + 1 preambles are sent) must
// leave room for the longest body (a 15-byte manual frame and its checksum).
constexpr int kFrameCapacity = 256;
constexpr int kMaxPreambleSetting = kFrameCapacity - 1 - 16;
bool PreambleSettingFits(std::int32_t n);  // 0 <= n <= kMaxPreambleSetting
// The preamble setting the transparent-mode page starts with ("6": seven preambles).
constexpr int kDefaultPreambleSetting = 6;
// Message shown when it does not.
std::string PreambleSettingMessage();

std::uint8_t Checksum(std::string_view bytes);  // XOR of all bytes

// Command 0 at a polling address: n+1 x FF, 02, master bit | address, 00, 00, checksum. An
// instrument in multidrop answers only at its own address (1..63); on its own on the loop, at 0.
constexpr std::uint8_t kMaxPollingAddress = 63;
std::string Command0Frame(int n, bool primaryMaster, std::uint8_t pollingAddress = 0);
// Any command to the long address learned by command 0: n+1 x FF, 82, master bit |
// (manufacturer id & 0x3F), device type, device id (3), command, byte count, data, checksum.
// Data past 255 bytes is left out, so that the byte count always tells the truth.
std::string LongCommandFrame(int n, bool primaryMaster, const HartIdentity& identity,
                             std::uint8_t command, std::string_view data = {});
// Command 3 to the long address: LongCommandFrame without data.
std::string Command3Frame(int n, bool primaryMaster, const HartIdentity& identity);
// n+1 x FF, the typed bytes, their checksum.
std::string ManualFrame(int n, std::string_view body);

}  // namespace kv::hart
