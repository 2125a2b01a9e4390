/*
 * Converts coefficients between the text a technician types and the fixed five-character field of
 * the channel reply.
 */
#include "sim/coefficient_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kv::sim {

std::optional<double> ParseCoefficient(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
  if (text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> CoefficientText(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Keeps "-0.000" from taking a decimal away from a value that shows as zero.
  if (std::fabs(value) < 0.0005) value = 0;
  // Tries 3 decimals first and drops one each time the text is too long. 12.5 gives "12.500" (6
  // characters) and then "12.50"; 12345 fits only with no decimals; 123456 fits with none and
  // gives no text.
  for (int decimals = 3; decimals >= 0; --decimals) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (length > 0 && static_cast<std::size_t>(length) <= kCoefficientWidth) {
      return std::string(kCoefficientWidth - length, ' ') + text;
    }
  }
  return std::nullopt;
}

}  // namespace kv::sim
