#include "sim/hart_instrument.h"

#include <cstdint>

#include "codec/big_endian.h"
#include "codec/ieee754_single.h"
#include "hart/hart_constants.h"
#include "hart/hart_frames.h"
#include "sim/process_values.h"

namespace kv::sim {
namespace {

using hart::kLongReplyDelimiter;
using hart::kLongRequestDelimiter;
using hart::kPreambleByte;
using hart::kShortReplyDelimiter;
using hart::kShortRequestDelimiter;

constexpr std::uint8_t kMasterBit = 0x80;
constexpr std::uint8_t kBurstBit = 0x40;
constexpr std::uint8_t kAddressBits =
    0x3F;  // the manufacturer id's share of the first address byte

struct Request {
  bool longFrame = false;
  std::string_view address;
  std::uint8_t command = 0;
};

// Preambles, delimiter, address, command, byte count, data, checksum; bytes after the
// checksum are ignored.
std::optional<Request> ParseRequest(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && ByteAt(bytes, at) == kPreambleByte) ++at;
  if (at == 0 || at >= bytes.size()) return std::nullopt;
  const std::size_t delimiterAt = at;
  const std::uint8_t delimiter = ByteAt(bytes, delimiterAt);
  if (delimiter != kShortRequestDelimiter && delimiter != kLongRequestDelimiter) {
    return std::nullopt;
  }
  const std::size_t addressLength = delimiter == kLongRequestDelimiter ? 5 : 1;
  const std::size_t countAt = delimiterAt + 1 + addressLength + 1;
  if (countAt >= bytes.size()) return std::nullopt;
  const std::size_t checksumAt = countAt + 1 + ByteAt(bytes, countAt);
  if (checksumAt >= bytes.size()) return std::nullopt;
  const std::string_view body = bytes.substr(delimiterAt, checksumAt - delimiterAt);
  if (hart::Checksum(body) != ByteAt(bytes, checksumAt)) {
    return std::nullopt;
  }
  return Request{delimiter == kLongRequestDelimiter, bytes.substr(delimiterAt + 1, addressLength),
                 ByteAt(bytes, countAt - 1)};
}

bool IsLongAddressOf(std::string_view address, const hart::HartIdentity& identity) {
  return (ByteAt(address, 0) & kAddressBits) == (identity.manufacturerId & kAddressBits) &&
         ByteAt(address, 1) == identity.deviceType && ByteAt(address, 2) == identity.deviceId[0] &&
         ByteAt(address, 3) == identity.deviceId[1] && ByteAt(address, 4) == identity.deviceId[2];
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
  data += SingleBytes(static_cast<float>(values.loopCurrent));
  for (std::size_t i = 0; i < values.variables.size(); ++i) {
    data += static_cast<char>(values.units[i]);
    data += SingleBytes(static_cast<float>(values.variables[i]));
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
  return std::string(kReplyPreambles, static_cast<char>(kPreambleByte)) + body +
         static_cast<char>(hart::Checksum(body));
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

std::optional<std::string> AnswerHartRequest(std::string_view request, int channel,
                                             double seconds) {
  const auto parsed = ParseRequest(request);
  if (!parsed) return std::nullopt;
  const hart::HartIdentity identity = InstrumentIdentity(channel);
  if (!parsed->longFrame) {
    // Polling address 0 and, by short frame, only the identity.
    const std::uint8_t address0 = ByteAt(parsed->address, 0);
    if ((address0 & kAddressBits) != 0 || parsed->command != 0) return std::nullopt;
    const std::string address(1, static_cast<char>(address0 & kMasterBit));
    return ReplyFrame(kShortReplyDelimiter, address, 0, IdentityData(identity));
  }
  if (!IsLongAddressOf(parsed->address, identity)) return std::nullopt;
  std::string address(parsed->address);
  address[0] = static_cast<char>(ByteAt(address, 0) & ~kBurstBit);
  switch (parsed->command) {
    case 0: return ReplyFrame(kLongReplyDelimiter, address, 0, IdentityData(identity));
    case 3:
      return ReplyFrame(kLongReplyDelimiter, address, 3, DynamicVariablesData(channel, seconds));
    default:
      return ReplyFrame(kLongReplyDelimiter, address, parsed->command,
                        std::string{static_cast<char>(kCommandNotImplemented), 0x00});
  }
}

}  // namespace kv::sim
