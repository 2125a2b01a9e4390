// Decoding of the replies to command 0 and command 3 as the transparent-mode page shows them.
// Fields sit at fixed distances from the last preamble; a reply may stop anywhere, so every
// field is read only if it arrived. Command 3's data is read by the universal table's decoder.
#include "hart/hart_reply.h"

#include <algorithm>

#include "codec/big_endian.h"
#include "codec/float_text.h"
#include "codec/ieee754_single.h"
#include "hart/data_fields.h"
#include "hart/hart_constants.h"
#include "hart/unit_table.h"
#include "hart/universal_commands.h"

namespace kv::hart {
namespace {

// Distances from the last preamble.
constexpr std::size_t kManufacturerIdAt = 8;
constexpr std::size_t kDeviceTypeAt = 9;
constexpr std::size_t kPreambleCountAt = 10;
constexpr std::size_t kDeviceIdAt = 16;
constexpr std::size_t kByteCountAt = 8;
// A long reply's data follows its byte count and the two status bytes.
constexpr std::size_t kStatusBytes = 2;
constexpr std::size_t kDataAt = kByteCountAt + 1 + kStatusBytes;

constexpr int kDynamicVariablesCommand = 3;
constexpr std::size_t kValueTextLength = 9;

// The bytes rx[at .. at+count-1], or nothing if any of them was not received.
std::optional<std::string_view> Field(std::string_view rx, std::size_t at, std::size_t count) {
  if (at > rx.size() || rx.size() - at < count) return std::nullopt;
  return rx.substr(at, count);
}

std::optional<std::uint8_t> ByteField(std::string_view rx, std::size_t at) {
  if (at >= rx.size()) return std::nullopt;
  return ByteAt(rx, at);
}

// How much of command 3's data the page reads, as far as it arrived: the loop current and PV
// whatever the byte count says (an error reply included), then each further variable whose
// unit code the count covers, so that a count of 12 already brings SV.
std::size_t PageDataSize(std::uint8_t byteCount) {
  const std::size_t beforeVariables = kStatusBytes + kSingleSize;
  const std::size_t covered = byteCount > beforeVariables ? byteCount - beforeVariables : 0;
  const std::size_t variables = std::clamp<std::size_t>(
      (covered + kUnitValueSize - 1) / kUnitValueSize, 1, kDynamicVariableNames.size());
  return kSingleSize + variables * kUnitValueSize;
}

DynamicVariable PageVariable(const UnitValue& value, char decimalSeparator) {
  return {UnitCodeToItem(value.unitCode),
          CutText(FloatText(value.value, decimalSeparator), kValueTextLength)};
}

}  // namespace

std::optional<std::size_t> FindHartMarker(std::string_view rx, std::uint8_t delimiter) {
  // Positions 0 .. size-5: the marker must leave at least three bytes after the delimiter.
  if (rx.size() < 5) return std::nullopt;
  for (std::size_t i = 0; i + 5 <= rx.size(); ++i) {
    if (ByteAt(rx, i) == kPreambleByte && ByteAt(rx, i + 1) == delimiter) return i;
  }
  return std::nullopt;
}

IdentityReply DecodeIdentityReply(std::string_view rx) {
  IdentityReply reply;
  const auto k = FindHartMarker(rx, kShortReplyDelimiter);
  if (!k) return reply;
  reply.found = true;
  reply.manufacturerId = ByteField(rx, *k + kManufacturerIdAt);
  reply.deviceType = ByteField(rx, *k + kDeviceTypeAt);
  reply.preambleCount = ByteField(rx, *k + kPreambleCountAt);
  if (const auto id = Field(rx, *k + kDeviceIdAt, 3)) {
    std::array<std::uint8_t, 3> bytes{};
    std::copy(id->begin(), id->end(), bytes.begin());
    reply.deviceId = bytes;
  }
  return reply;
}

std::string DeviceIdText(const std::array<std::uint8_t, 3>& id) {
  const std::uint32_t value = (std::uint32_t{id[0]} << 16) | (std::uint32_t{id[1]} << 8) | id[2];
  return std::to_string(value);
}

DynamicVariablesReply DecodeDynamicVariablesReply(std::string_view rx, char decimalSeparator) {
  DynamicVariablesReply reply;
  const auto k = FindHartMarker(rx, kLongReplyDelimiter);
  if (!k) return reply;
  reply.found = true;
  const auto byteCount = ByteField(rx, *k + kByteCountAt);
  if (!byteCount || *k + kDataAt > rx.size()) return reply;
  const std::string_view data = rx.substr(*k + kDataAt, PageDataSize(*byteCount));
  const auto decoded = DecodeUniversalReply(kDynamicVariablesCommand, data, decimalSeparator);
  const auto& values = std::get<DynamicVariables>(decoded->values);
  for (std::size_t v = 0; v < values.variables.size(); ++v)
    reply.variables[v] = PageVariable(values.variables[v], decimalSeparator);
  const std::size_t cut = values.variables.size();
  if (values.unitCodeOfCutVariable && cut < reply.variables.size())
    reply.variables[cut].unitItem = UnitCodeToItem(*values.unitCodeOfCutVariable);
  return reply;
}

}  // namespace kv::hart
