#include "sim/hart_instrument.h"

#include <bit>
#include <cstdint>

#include "hart/hart_frames.h"
#include "sim/process_values.h"

namespace kv::sim {
namespace {

constexpr std::uint8_t kShortRequest = 0x02;
constexpr std::uint8_t kLongRequest = 0x82;
constexpr std::uint8_t kShortReply = 0x06;
constexpr std::uint8_t kLongReply = 0x86;
constexpr std::uint8_t kMasterBit = 0x80;
constexpr std::uint8_t kBurstBit = 0x40;
constexpr std::uint8_t kAddressBits = 0x3F;  // the manufacturer id's share of the first address byte

std::uint8_t Byte(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

struct Request {
  bool longFrame = false;
  std::string_view address;
  std::uint8_t command = 0;
};

// Preambles, delimiter, address, command, byte count, data, checksum; bytes after the
// checksum are ignored.
std::optional<Request> ParseRequest(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && Byte(bytes, at) == 0xFF) ++at;
  if (at == 0 || at >= bytes.size()) return std::nullopt;
  const std::size_t delimiterAt = at;
  const std::uint8_t delimiter = Byte(bytes, delimiterAt);
  if (delimiter != kShortRequest && delimiter != kLongRequest) return std::nullopt;
  const std::size_t addressLength = delimiter == kLongRequest ? 5 : 1;
  const std::size_t countAt = delimiterAt + 1 + addressLength + 1;
  if (countAt >= bytes.size()) return std::nullopt;
  const std::size_t checksumAt = countAt + 1 + Byte(bytes, countAt);
  if (checksumAt >= bytes.size()) return std::nullopt;
  if (hart::Checksum(bytes.substr(delimiterAt, checksumAt - delimiterAt)) != Byte(bytes, checksumAt)) {
    return std::nullopt;
  }
  return Request{delimiter == kLongRequest, bytes.substr(delimiterAt + 1, addressLength),
                 Byte(bytes, countAt - 1)};
}

bool IsLongAddressOf(std::string_view address, const hart::HartIdentity& identity) {
  return (Byte(address, 0) & kAddressBits) == (identity.manufacturerId & kAddressBits) &&
         Byte(address, 1) == identity.deviceType && Byte(address, 2) == identity.deviceId[0] &&
         Byte(address, 3) == identity.deviceId[1] && Byte(address, 4) == identity.deviceId[2];
}

void AppendSingle(std::string& out, double value) {
  const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((bits >> shift) & 0xFF);
}

// Response code and device status, then the command's data.
std::string IdentityData(const hart::HartIdentity& identity) {
  std::string data = {0x00, 0x00};
  data += static_cast<char>(0xFE);  // expanded device type follows
  data += static_cast<char>(identity.manufacturerId);
  data += static_cast<char>(identity.deviceType);
  data += static_cast<char>(identity.preambleCount);
  data += {0x05, 0x01, 0x01, 0x00, 0x00};  // universal, device, software, hardware revision; flags
  for (std::uint8_t b : identity.deviceId) data += static_cast<char>(b);
  return data;
}

std::string DynamicVariablesData(int channel, double seconds) {
  const ProcessValues values = ChannelProcessValues(channel, seconds);
  std::string data = {0x00, 0x00};
  AppendSingle(data, values.loopCurrent);
  for (std::size_t i = 0; i < values.variables.size(); ++i) {
    data += static_cast<char>(values.units[i]);
    AppendSingle(data, values.variables[i]);
  }
  return data;
}

std::string ReplyFrame(std::uint8_t delimiter, std::string_view address, std::uint8_t command,
                       const std::string& data) {
  std::string body;
  body += static_cast<char>(delimiter);
  body += address;
  body += static_cast<char>(command);
  body += static_cast<char>(data.size());
  body += data;
  return std::string(kReplyPreambles, static_cast<char>(0xFF)) + body + static_cast<char>(hart::Checksum(body));
}

}  // namespace

hart::HartIdentity InstrumentIdentity(int channel) {
  hart::HartIdentity identity;
  identity.manufacturerId = 0x26;
  identity.deviceType = 0x06;
  identity.preambleCount = kReplyPreambles;
  identity.deviceId = {0x01, 0x02, static_cast<std::uint8_t>(0x03 + channel)};
  return identity;
}

std::optional<std::string> AnswerHartRequest(std::string_view request, int channel, double seconds) {
  const auto parsed = ParseRequest(request);
  if (!parsed) return std::nullopt;
  const hart::HartIdentity identity = InstrumentIdentity(channel);
  if (!parsed->longFrame) {
    // Polling address 0 and, by short frame, only the identity.
    if ((Byte(parsed->address, 0) & kAddressBits) != 0 || parsed->command != 0) return std::nullopt;
    const std::string address(1, static_cast<char>(Byte(parsed->address, 0) & kMasterBit));
    return ReplyFrame(kShortReply, address, 0, IdentityData(identity));
  }
  if (!IsLongAddressOf(parsed->address, identity)) return std::nullopt;
  std::string address(parsed->address);
  address[0] = static_cast<char>(Byte(address, 0) & ~kBurstBit);
  switch (parsed->command) {
    case 0:
      return ReplyFrame(kLongReply, address, 0, IdentityData(identity));
    case 3:
      return ReplyFrame(kLongReply, address, 3, DynamicVariablesData(channel, seconds));
    default:
      return ReplyFrame(kLongReply, address, parsed->command, std::string{static_cast<char>(kCommandNotImplemented), 0x00});
  }
}

}  // namespace kv::sim
