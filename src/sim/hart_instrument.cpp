#include "sim/hart_instrument.h"

#include <cstdint>

#include "codec/big_endian.h"
#include "hart/hart_constants.h"
#include "hart/hart_frames.h"
#include "hart/long_address.h"
#include "sim/instrument_table.h"

namespace kv::sim {
namespace {

using hart::kLongRequestDelimiter;
using hart::kPreambleByte;
using hart::kShortRequestDelimiter;

constexpr std::uint8_t kIdentityCommand = 0;
constexpr std::uint8_t kDynamicVariablesCommand = 3;

struct Request {
  bool longFrame = false;
  std::string_view address;
  std::uint8_t command = 0;
  std::string_view data;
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
  const std::size_t addressLength =
      delimiter == kLongRequestDelimiter ? hart::kLongAddressSize : hart::kShortAddressSize;
  const std::size_t countAt = delimiterAt + 1 + addressLength + 1;
  if (countAt >= bytes.size()) return std::nullopt;
  const std::size_t checksumAt = countAt + 1 + ByteAt(bytes, countAt);
  if (checksumAt >= bytes.size()) return std::nullopt;
  const std::string_view body = bytes.substr(delimiterAt, checksumAt - delimiterAt);
  if (hart::Checksum(body) != ByteAt(bytes, checksumAt)) {
    return std::nullopt;
  }
  return Request{delimiter == kLongRequestDelimiter, bytes.substr(delimiterAt + 1, addressLength),
                 ByteAt(bytes, countAt - 1), bytes.substr(countAt + 1, checksumAt - countAt - 1)};
}

// The long address without the master bit, which any master may set.
bool IsLongAddressOf(std::string_view address, const hart::HartIdentity& identity) {
  const hart::LongAddress own = hart::LongAddressOf(false, identity);
  for (std::size_t i = 0; i < own.size(); ++i) {
    const std::uint8_t sent =
        i == 0 ? ByteAt(address, 0) & hart::kManufacturerAddressMask : ByteAt(address, i);
    if (sent != own[i]) return false;
  }
  return true;
}

// Command 0's data: the instrument's own HART revision, so that a HART 5 instrument says so.
std::string IdentityData(const hart::HartIdentity& identity, int hartRevision) {
  std::string data;
  data += static_cast<char>(0xFE);  // expanded device type follows
  data += static_cast<char>(identity.manufacturerId);
  data += static_cast<char>(identity.deviceType);
  data += static_cast<char>(identity.preambleCount);
  data += static_cast<char>(hartRevision);  // universal command revision
  data += {0x01, 0x01, 0x00, 0x00};         // device, software, hardware revision; flags
  for (std::uint8_t b : identity.deviceId) data += static_cast<char>(b);
  return data;
}

// The reply to a short frame, which src/hart has no builder for: preambles, 06, the polling
// address, command, byte count, the two status bytes, data, checksum.
std::string ShortReplyFrame(std::uint8_t address, std::uint8_t command, std::uint8_t deviceStatus,
                            const std::string& data) {
  std::string body;
  body += static_cast<char>(hart::kShortReplyDelimiter);
  body += static_cast<char>(address);
  body += static_cast<char>(command);
  body += static_cast<char>(data.size() + 2);
  body += static_cast<char>(kSuccess);
  body += static_cast<char>(deviceStatus);
  body += data;
  return std::string(kReplyPreambles, static_cast<char>(kPreambleByte)) + body +
         static_cast<char>(hart::Checksum(body));
}

// The request's address as the reply echoes it: the master bit kept, the burst bit clear.
hart::LongAddress EchoedAddress(std::string_view address) {
  hart::LongAddress echoed{};
  for (std::size_t i = 0; i < echoed.size(); ++i) echoed[i] = ByteAt(address, i);
  echoed[0] &= static_cast<std::uint8_t>(~hart::kBurstModeBit);
  return echoed;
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
                                             InstrumentState& state, double seconds, Health health,
                                             bool busy) {
  const auto parsed = ParseRequest(request);
  if (!parsed) return std::nullopt;
  const hart::HartIdentity identity = InstrumentIdentity(channel);
  const std::string identityData = IdentityData(identity, InstrumentOn(channel).hartRevision);
  if (!parsed->longFrame) {
    // Its own polling address and, by short frame, only the identity.
    const std::uint8_t address0 = ByteAt(parsed->address, 0);
    if ((address0 & hart::kMaxPollingAddress) != state.pollingAddress ||
        parsed->command != kIdentityCommand)
      return std::nullopt;
    // The address echoed: the master bit and the polling address, the burst bit clear.
    return ShortReplyFrame(static_cast<std::uint8_t>(address0 & ~hart::kBurstModeBit),
                           kIdentityCommand, DeviceStatus(health, state), identityData);
  }
  if (!IsLongAddressOf(parsed->address, identity)) return std::nullopt;
  const hart::LongAddress address = EchoedAddress(parsed->address);
  const CommandReply reply =
      parsed->command == kIdentityCommand ? CommandReply{kSuccess, identityData}
      : busy && parsed->command == kDynamicVariablesCommand
          ? CommandReply{kDeviceBusy, {}}
          : AnswerUniversalCommand(channel, state, parsed->command, parsed->data, seconds, health);
  // The status after the command: a write's reply already says the configuration changed.
  return hart::LongReplyFrame(kReplyPreambles, address, parsed->command, reply.responseCode,
                              DeviceStatus(health, state), reply.data);
}

}  // namespace kv::sim
