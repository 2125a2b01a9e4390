/*
 * Recomputes, from the received bytes alone, what the two HART reply decoders should have found,
 * and records a violation wherever a decoded result disagrees. Marker locates the first
 * 0xFF-then-delimiter pair without calling hart::FindHartMarker, so the two searches can be
 * compared. Each expected field is then read at a fixed offset from that position through ByteAt,
 * which yields nothing past the end. CheckDynamicVariablesReply uses the byte count at marker+8 to
 * decide how many variables are due, then hands each one to CheckVariable, which also compares the
 * '.' decode with the ',' decode.
 */
#include "checks/hart_invariants.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "codec/ieee754_calculator.h"
#include "codec/integer_text.h"
#include "hart/unit_table.h"

namespace kv::fuzz {

namespace {

// The last preamble: the first 0xFF followed by the delimiter that leaves three bytes after it.
std::optional<std::size_t> Marker(std::string_view rx, std::uint8_t delimiter) {
  // The bound i + 5 <= size requires the 0xFF, the delimiter and three more bytes to exist. A pair
  // inside the last four bytes is therefore no marker, and an input shorter than five bytes yields
  // nothing.
  for (std::size_t i = 0; i + 5 <= rx.size(); ++i) {
    if (static_cast<std::uint8_t>(rx[i]) == 0xFF &&
        static_cast<std::uint8_t>(rx[i + 1]) == delimiter)
      return i;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> ByteAt(std::string_view rx, std::size_t at) {
  if (at >= rx.size()) return std::nullopt;
  return static_cast<std::uint8_t>(rx[at]);
}

std::string Shown(const std::optional<std::uint8_t>& b) {
  return b ? std::to_string(*b) : "nothing";
}
std::string Shown(const std::optional<int>& i) { return i ? std::to_string(*i) : "nothing"; }
std::string Shown(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "nothing"; }

std::string WithSeparator(std::string text, char separator) {
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

// One variable: unit code at `unitAt`, the single's four bytes after it.
void CheckVariable(Violations& v, std::string_view rx, const std::string& name, bool decoded,
                   std::size_t unitAt, const hart::DynamicVariable& point,
                   const hart::DynamicVariable& comma) {
  // No unit is expected for a variable the caller marked not decoded, even when its byte arrived,
  // so the decoder must leave unitItem empty there too.
  const auto code = decoded ? ByteAt(rx, unitAt) : std::nullopt;
  std::optional<int> item;
  if (code) item = hart::UnitCodeToItem(*code);
  Expect(v, point.unitItem == item,
         name + " unit is " + Shown(point.unitItem) + ", expected " + Shown(item));
  Expect(v, !item || (*item >= 0 && *item < hart::kUnitItemCount),
         name + " unit item outside the list");

  std::optional<std::string> text;
  // A value is expected only when all four bytes after the unit code arrived, that is when unitAt
  // + 4 is a valid index. The bytes are assembled most significant first.
  if (decoded && unitAt + 4 < rx.size()) {
    std::uint32_t bits = 0;
    for (std::size_t i = 1; i <= 4; ++i)
      bits = (bits << 8) | static_cast<std::uint8_t>(rx[unitAt + i]);
    // The same single as the calculator shows it, one character shorter.
    text = CalculatorValueText(bits).substr(0, 9);
  }
  Expect(v, point.valueText == text,
         name + " value is " + Shown(point.valueText) + ", expected " + Shown(text));
  Expect(v, comma.unitItem == point.unitItem, name + " unit depends on the decimal separator");
  // The ',' decode must give the '.' text with every '.' replaced by ',', and nothing when the '.'
  // decode has nothing.
  const std::optional<std::string> commaText =
      point.valueText ? std::optional<std::string>(WithSeparator(*point.valueText, ','))
                      : std::nullopt;
  Expect(v, comma.valueText == commaText,
         name + " value with ',' is " + Shown(comma.valueText) + ", expected " + Shown(commaText));
}

}  // namespace

Violations CheckIdentityReply(std::string_view rx, const hart::IdentityReply& result) {
  Violations v;
  const auto k = Marker(rx, hart::kShortReplyDelimiter);
  Expect(v, hart::FindHartMarker(rx, hart::kShortReplyDelimiter) == k, "marker search disagrees");
  Expect(v, result.found == k.has_value(), "found does not tell whether the marker is present");

  // Offsets count from the marker. Without a marker, or past the end of rx, each expected field is
  // empty.
  const auto at = [&](std::size_t offset) { return k ? ByteAt(rx, *k + offset) : std::nullopt; };
  Expect(v, result.manufacturerId == at(8), "manufacturer id is " + Shown(result.manufacturerId));
  Expect(v, result.deviceType == at(9), "device type is " + Shown(result.deviceType));
  Expect(v, result.preambleCount == at(10), "preamble count is " + Shown(result.preambleCount));

  std::optional<std::array<std::uint8_t, 3>> id;
  // The id is expected only when all three bytes arrived; two of the three give no id at all.
  if (at(16) && at(17) && at(18)) id = std::array<std::uint8_t, 3>{*at(16), *at(17), *at(18)};
  Expect(v, result.deviceId == id, "device id is not bytes k+16..k+18 whole");
  if (result.deviceId) {
    const auto& b = *result.deviceId;
    // The three bytes form a 24-bit number, high byte first: 0x01 0x02 0x03 gives 66051. The text
    // must be digits only and parse back to that number.
    const std::int32_t value = (b[0] << 16) | (b[1] << 8) | b[2];
    const std::string text = hart::DeviceIdText(b);
    Expect(v,
           text.find_first_not_of("0123456789") == std::string::npos && ParseInteger(text) == value,
           "device id text \"" + text + "\" is not " + std::to_string(value));
  }
  return v;
}

Violations CheckDynamicVariablesReply(std::string_view rx, const hart::DynamicVariablesReply& point,
                                      const hart::DynamicVariablesReply& comma) {
  Violations v;
  const auto k = Marker(rx, hart::kLongReplyDelimiter);
  Expect(v, hart::FindHartMarker(rx, hart::kLongReplyDelimiter) == k, "marker search disagrees");
  Expect(v, point.found == k.has_value(), "found does not tell whether the marker is present");
  Expect(v, comma.found == point.found, "found depends on the decimal separator");

  // SV, TV and QV as far as the byte count reaches: one per five bytes (or part) past 11.
  int further = 0;
  // Worked counts: 11 or less gives PV only; 12 to 16 give (count - 7) / 5 = 1, adding SV; 17 to
  // 21 give 2; 22 and above are capped at 3, which reaches QV.
  if (const auto count = k ? ByteAt(rx, *k + 8) : std::nullopt; count && *count > 11) {
    further = std::min(3, (*count - 11 + 4) / 5);
  }
  const char* names[] = {"PV", "SV", "TV", "QV"};
  for (std::size_t j = 0; j < point.variables.size(); ++j) {
    // PV (j = 0) is due whenever the marker exists; later variables are due only up to the
    // count-derived number.
    const bool decoded = k && static_cast<int>(j) <= further;
    // Unit codes sit at marker+15, +20, +25 and +30, each followed by its four value bytes.
    // Without a marker, offset 0 is passed but never read, since decoded is false.
    CheckVariable(v, rx, names[j], decoded, k ? *k + 15 + 5 * j : 0, point.variables[j],
                  comma.variables[j]);
  }
  return v;
}

}  // namespace kv::fuzz
