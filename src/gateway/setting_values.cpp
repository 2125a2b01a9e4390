#include "gateway/setting_values.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "codec/hex_display.h"
#include "codec/hex_text_parser.h"

namespace kv::gw {

std::optional<double> CoefficientValue(std::string_view text) {
  if (text.size() > kCoefficientWidth) return std::nullopt;
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view number = text.substr(first, text.find_last_not_of(' ') + 1 - first);
  // Only what the coefficient edits accept: digits, '.' and '-' (no exponent, no "inf").
  const bool plain = std::all_of(number.begin(), number.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
  if (!plain) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::string CommandBytesText(std::string_view bytes) {
  std::string text = BytesToHexText(bytes);
  if (!text.empty()) text.pop_back();  // no blank after the last byte
  return text;
}

std::optional<std::string> CommandBytesFromText(std::string_view text) {
  if (text.empty()) return std::string();
  const HexTextResult parsed = HexTextToBytes(text, std::numeric_limits<std::size_t>::max());
  // The parser ignores what follows the last whole group; only the exact form is taken.
  if (parsed.error != HexTextError::None || CommandBytesText(parsed.bytes) != text) {
    return std::nullopt;
  }
  return parsed.bytes;
}

}  // namespace kv::gw
