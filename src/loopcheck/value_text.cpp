/*
 * Turns the loop check's numbers into text. ValueText picks a value's decimals from its tolerance
 * through ToleranceDecimals and Magnitude, caps them at the digits a single holds, and falls back
 * to ShortestText of the value as a float when either is not finite. HartText, ModbusText and
 * DifferenceText write one ValueCheck's fields with ValueText and WithUnit.
 */
#include "loopcheck/value_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "codec/float_text.h"

namespace kv::loopcheck {
namespace {

// What a single can tell of a value: about 7 significant decimal digits.
constexpr int kSingleDigits = 7;
// The significant digits ApproximateText keeps.
constexpr int kApproximateDigits = 3;
// log10 of a power of ten may come out a hair below the integer.
constexpr double kLogSlack = 1e-9;

// Decimal exponent of a positive value: 0.02 gives -2 (log10 is about -1.7). The slack keeps 1000
// at 3 when log10 returns 2.9999999999. Callers never pass 0, whose log10 is minus infinity.
int Magnitude(double value) { return static_cast<int>(std::floor(std::log10(value) + kLogSlack)); }

std::string Fixed(double value, int decimals, char decimalSeparator) {
  // The first snprintf only measures. The second writes, and size()+1 lets its terminating null
  // land on the string's own terminator.
  std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)),
                   ' ');
  std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
  // A result with no nonzero digit loses its minus sign: -0.0004 at 3 decimals reads "0.000", not
  // "-0.000".
  if (text.find_first_of("123456789") == std::string::npos && text.front() == '-') text.erase(0, 1);
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

}  // namespace

std::string WithUnit(const std::string& text, const std::string& unit) {
  return unit.empty() ? text : text + " " + unit;
}

std::optional<int> ToleranceDecimals(double tolerance) {
  if (!std::isfinite(tolerance) || tolerance <= 0) return std::nullopt;
  // 0.02 has magnitude -2, so 1 - (-2) = 3 decimals; 50 has magnitude 1, so max(0, 0) = 0.
  return std::max(0, 1 - Magnitude(tolerance));
}

std::string ValueText(double value, double tolerance, char decimalSeparator) {
  const std::optional<int> decimals = ToleranceDecimals(tolerance);
  if (!std::isfinite(value) || !decimals)
    return ShortestText(static_cast<float>(value), decimalSeparator);
  int shown = *decimals;
  // 123456.7 with tolerance 0.02 has magnitude 5, so 7 - 1 - 5 = 1 decimal instead of 3. Zero is
  // skipped because log10(0) is not finite.
  if (value != 0)
    shown = std::min(shown, std::max(0, kSingleDigits - 1 - Magnitude(std::fabs(value))));
  return Fixed(value, shown, decimalSeparator);
}

std::string ApproximateText(double value, char decimalSeparator) {
  if (!std::isfinite(value) || value == 0)
    return ShortestText(static_cast<float>(value), decimalSeparator);
  // 0.98512 has magnitude -1, so it gets 3 decimals: "0.985". 25 gets 1 decimal: "25.0", which is
  // trimmed to "25".
  const int decimals = std::max(0, kApproximateDigits - 1 - Magnitude(std::fabs(value)));
  // Written with '.' so that trailing zeros can be trimmed after the point before the chosen
  // separator replaces it.
  std::string text = Fixed(value, decimals, '.');
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

std::string HartText(const ValueCheck& value, char decimalSeparator) {
  if (value.hartNotUsed) return "not used";
  if (!value.hartLow || !value.hartHigh) return "-";
  const std::string low = ValueText(*value.hartLow, value.tolerance, decimalSeparator);
  const std::string high = ValueText(*value.hartHigh, value.tolerance, decimalSeparator);
  // Readings that differ only below the shown decimals print as one value.
  return WithUnit(low == high ? low : low + " to " + high, value.unit);
}

std::string ModbusText(const ValueCheck& value, char decimalSeparator) {
  if (!value.modbus) return value.registerText.empty() ? "-" : value.registerText;
  return WithUnit(ValueText(*value.modbus, value.tolerance, decimalSeparator), value.unit);
}

std::string DifferenceText(const ValueCheck& value, char decimalSeparator) {
  if (!value.compared || !value.modbus || !value.hartLow) return "-";
  return WithUnit(ValueText(value.difference, value.tolerance, decimalSeparator), value.unit);
}

}  // namespace kv::loopcheck
