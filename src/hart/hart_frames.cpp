// HART request frames as sent by the transparent-mode page.
#include "hart/hart_frames.h"

#include <algorithm>

#include "hart/hart_constants.h"
#include "hart/long_address.h"

namespace kv::hart {
namespace {

std::uint8_t MasterBit(bool primaryMaster) { return primaryMaster ? kPrimaryMasterBit : 0x00; }

// n + 1 preambles. Callers check the setting with PreambleSettingFits first; clamping here
// only keeps an unchecked call from building a frame the buffer could not hold.
std::string Preambles(int n) {
  const int setting = std::clamp(n, 0, kMaxPreambleSetting);
  return std::string(static_cast<std::size_t>(setting) + 1, static_cast<char>(kPreambleByte));
}

char Byte(std::uint8_t value) { return static_cast<char>(value); }

// Preambles, the body, and the checksum over the body only.
std::string Frame(int n, std::string_view body) {
  std::string frame = Preambles(n);
  frame.append(body);
  frame.push_back(Byte(Checksum(body)));
  return frame;
}

}  // namespace

bool PreambleSettingFits(std::int32_t n) { return n >= 0 && n <= kMaxPreambleSetting; }

std::string PreambleSettingMessage() {
  return "Preamble Length must be a whole number from 0 to " + std::to_string(kMaxPreambleSetting) +
         ".";
}

std::uint8_t Checksum(std::string_view bytes) {
  std::uint8_t sum = 0;
  for (char c : bytes) sum ^= static_cast<std::uint8_t>(c);
  return sum;
}

std::string Command0Frame(int n, bool primaryMaster, std::uint8_t pollingAddress) {
  const auto address =
      static_cast<std::uint8_t>(MasterBit(primaryMaster) | (pollingAddress & kMaxPollingAddress));
  const std::string body{Byte(kShortRequestDelimiter), Byte(address), Byte(0x00), Byte(0x00)};
  return Frame(n, body);
}

std::string LongCommandFrame(int n, bool primaryMaster, const HartIdentity& identity,
                             std::uint8_t command, std::string_view data) {
  const std::string_view sent = data.substr(0, kMaxByteCount);
  std::string body(1, Byte(kLongRequestDelimiter));
  for (std::uint8_t b : LongAddressOf(primaryMaster, identity)) body.push_back(Byte(b));
  body.push_back(Byte(command));
  body.push_back(Byte(static_cast<std::uint8_t>(sent.size())));
  body.append(sent);
  return Frame(n, body);
}

std::string Command3Frame(int n, bool primaryMaster, const HartIdentity& identity) {
  return LongCommandFrame(n, primaryMaster, identity, 3);
}

std::string ManualFrame(int n, std::string_view body) { return Frame(n, body); }

}  // namespace kv::hart
