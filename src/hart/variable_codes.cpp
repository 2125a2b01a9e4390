/*
 * Turns the typed request text of command 9 into request bytes. Each item between commas is
 * trimmed of blanks, read as a decimal number and appended as one byte. An empty, non-numeric or
 * too-large item, or more than eight codes, refuses the whole text.
 */
#include "hart/variable_codes.h"

#include <charconv>

namespace kv::hart {
namespace {

constexpr std::size_t kMostCodes = 8;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> ParseVariableCodes(std::string_view text) {
  std::string codes;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = Trimmed(text.substr(0, comma));
    unsigned value = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    // An empty item refuses the text, so "", "1,,2" and a trailing comma all fail. So do "-1",
    // "+1" and "1x", because from_chars must consume the whole item.
    if (item.empty() || error != std::errc() || end != item.data() + item.size() || value > 255)
      return std::nullopt;
    codes.push_back(static_cast<char>(value));
    if (codes.size() > kMostCodes) return std::nullopt;
    if (comma == std::string_view::npos) return codes;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace kv::hart
