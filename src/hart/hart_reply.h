// Decoding the instrument's replies to command 0 (a short-frame reply, delimiter 06) and
// command 3 (a long-frame reply, delimiter 86).
// `rx` is exactly the bytes received in this reply: nothing before or after it is read.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hart/hart_constants.h"  // the reply delimiters the marker search takes

namespace kv::hart {

// Position of the last preamble: the first i <= size-5 with rx[i] == 0xFF, rx[i+1] == delimiter.
std::optional<std::size_t> FindHartMarker(std::string_view rx, std::uint8_t delimiter);

// A field is set only when all its bytes were received.
struct IdentityReply {
  bool found = false;
  std::optional<std::uint8_t> manufacturerId;           // k+8
  std::optional<std::uint8_t> deviceType;               // k+9
  std::optional<std::uint8_t> preambleCount;            // k+10
  std::optional<std::array<std::uint8_t, 3>> deviceId;  // k+16..k+18
};
IdentityReply DecodeIdentityReply(std::string_view rx);

// The 24-bit device id as shown: 01 02 03 gives "66051".
std::string DeviceIdText(const std::array<std::uint8_t, 3>& id);

// Command 3 as the transparent-mode page shows it: its data as the universal table's decoder
// reads it (DecodeUniversalReply), taken as far as the page's rule for the byte count reaches.
struct DynamicVariable {
  std::optional<int> unitItem;           // index into the unit list
  std::optional<std::string> valueText;  // first 9 characters of FloatText
};
struct DynamicVariablesReply {
  bool found = false;
  std::array<DynamicVariable, 4> variables;  // PV, SV, TV, QV
};
DynamicVariablesReply DecodeDynamicVariablesReply(std::string_view rx, char decimalSeparator = '.');

}  // namespace kv::hart
