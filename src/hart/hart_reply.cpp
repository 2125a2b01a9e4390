// Decoding of the replies to command 0 and command 3. Fields sit at fixed distances from the
// last preamble; a reply may stop anywhere, so every field is read only if it arrived.
#include "hart/hart_reply.h"

#include <algorithm>

#include "codec/big_endian.h"
#include "codec/float_text.h"
#include "codec/ieee754_single.h"
#include "hart/hart_constants.h"
#include "hart/unit_table.h"

namespace kv::hart {
namespace {

// Distances from the last preamble.
constexpr std::size_t kManufacturerIdAt = 8;
constexpr std::size_t kDeviceTypeAt = 9;
constexpr std::size_t kPreambleCountAt = 10;
constexpr std::size_t kDeviceIdAt = 16;
constexpr std::size_t kByteCountAt = 8;
constexpr std::size_t kPrimaryUnitAt = 15;
constexpr std::size_t kVariableStride = 5;  // unit code and 4 value bytes

// The byte count of a reply that carries the primary variable only.
constexpr int kPrimaryOnlyByteCount = 11;
constexpr int kFurtherVariables = 3;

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

// How many of SV, TV, QV the byte count announces: one per 5 bytes (or part) past 11.
int FurtherVariableCount(std::uint8_t byteCount) {
  if (byteCount <= kPrimaryOnlyByteCount) return 0;
  const int extra = byteCount - kPrimaryOnlyByteCount;
  return std::min(kFurtherVariables, (extra + static_cast<int>(kVariableStride) - 1) /
                                         static_cast<int>(kVariableStride));
}

DynamicVariable DecodeVariable(std::string_view rx, std::size_t unitAt, char decimalSeparator) {
  DynamicVariable variable;
  if (const auto unit = ByteField(rx, unitAt)) variable.unitItem = UnitCodeToItem(*unit);
  if (const auto value = Field(rx, unitAt + 1, kSingleSize)) {
    variable.valueText = CutText(FloatText(SingleAt(*value), decimalSeparator), kValueTextLength);
  }
  return variable;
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
  // The primary variable is decoded whatever the byte count says (an error reply included).
  reply.variables[0] = DecodeVariable(rx, *k + kPrimaryUnitAt, decimalSeparator);
  const auto byteCount = ByteField(rx, *k + kByteCountAt);
  if (!byteCount) return reply;
  const int further = FurtherVariableCount(*byteCount);
  for (int j = 1; j <= further; ++j) {
    const std::size_t unitAt = *k + kPrimaryUnitAt + kVariableStride * static_cast<std::size_t>(j);
    reply.variables[static_cast<std::size_t>(j)] = DecodeVariable(rx, unitAt, decimalSeparator);
  }
  return reply;
}

}  // namespace kv::hart
