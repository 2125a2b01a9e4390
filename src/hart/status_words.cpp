/*
 * Turns status bytes into readable texts. BitTexts checks bits 0 to 7 of a byte against a table of
 * eight names. It gives one text per set bit, and "bit N" where the table holds nullptr. The
 * extended and standardized status functions only choose the table. The device variable status is
 * read by fields rather than by single bits. JoinedOrNone folds any of these lists into one line.
 */
#include "hart/status_words.h"

#include <array>

namespace kv::hart {
namespace {

using BitNames = std::array<const char*, 8>;  // bit 0 first; nullptr: no name

// Example with the extended table: 0x09 sets bits 0 and 3, giving "maintenance required" then
// "failure"; 0xC0 gives "bit 6" and "bit 7".
std::vector<std::string> BitTexts(const BitNames& names, std::uint8_t bits) {
  std::vector<std::string> texts;
  for (int bit = 0; bit < 8; ++bit) {
    if ((bits & (1u << bit)) == 0) continue;
    const char* name = names[static_cast<std::size_t>(bit)];
    texts.emplace_back(name ? name : "bit " + std::to_string(bit));
  }
  return texts;
}

constexpr BitNames kExtendedDeviceStatus = {"maintenance required",
                                            "device variable alert",
                                            "critical power failure",
                                            "failure",
                                            "out of specification",
                                            "function check",
                                            nullptr,
                                            nullptr};

constexpr std::array<BitNames, 4> kStandardizedStatus = {{
    {"simulation active", "non-volatile memory defect", "volatile memory defect",
     "watchdog reset executed", "power supply conditions out of range",
     "environmental conditions out of range", "electronic defect", "device configuration locked"},
    {"status simulation active", "discrete variable simulation active",
     "event notification overflow", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"sub-device list changed", "duplicate master detected", "sub-device mismatch",
     "sub-devices with duplicate ids found", "stale data notice", nullptr, nullptr, nullptr},
    {"capacity denied", nullptr, "bandwidth allocation pending", "block transfer pending",
     "radio failure", nullptr, nullptr, nullptr},
}};

constexpr std::array<const char*, 4> kQuality = {"bad", "poor accuracy", "fixed", "good"};
constexpr std::array<const char*, 4> kLimits = {"not limited", "low limited", "high limited",
                                                "constant"};
constexpr std::uint8_t kMoreVariableStatus = 0x08;
constexpr std::uint8_t kFamilyBits = 0x07;

}  // namespace

std::vector<std::string> ExtendedDeviceStatusTexts(std::uint8_t status) {
  return BitTexts(kExtendedDeviceStatus, status);
}

std::vector<std::string> StandardizedStatusTexts(int which, std::uint8_t status) {
  // A value-initialized BitNames holds eight nullptrs, so an unknown `which` still lists every set
  // bit, as "bit N".
  if (which < 0 || which > 3) return BitTexts(BitNames{}, status);
  return BitTexts(kStandardizedStatus[static_cast<std::size_t>(which)], status);
}

// Numbering starts at 1: 0x05 gives "channel 1" and "channel 3".
std::vector<std::string> AnalogChannelTexts(std::uint8_t channels) {
  std::vector<std::string> texts;
  for (int bit = 0; bit < 8; ++bit)
    if (channels & (1u << bit)) texts.push_back("channel " + std::to_string(bit + 1));
  return texts;
}

std::string DeviceVariableStatusText(std::uint8_t status) {
  // status >> 6 is always 0..3, so kQuality is never overrun. 0xC0 gives quality 3, "good", and
  // limit bits 0, "not limited". 0x3D gives "bad, constant", and then adds bit 3 and family 5.
  std::string text = std::string(kQuality[status >> 6]) + ", " + kLimits[(status >> 4) & 0x03];
  if (status & kMoreVariableStatus) text += ", more status available";
  if (status & kFamilyBits) text += ", family status " + std::to_string(status & kFamilyBits);
  return text;
}

std::string JoinedOrNone(const std::vector<std::string>& texts) {
  if (texts.empty()) return "none";
  std::string joined;
  // The separator goes only between texts: {"a", "b"} gives "a, b".
  for (const std::string& t : texts) joined += (joined.empty() ? "" : ", ") + t;
  return joined;
}

}  // namespace kv::hart
