/*
 * Formats doubles for display by taking 15 correctly rounded significant digits from the C
 * library, then placing the separator itself and choosing plain or E notation by the exponent.
 * Singles get their shortest round-trip text instead.
 */
#include "codec/float_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

struct Decimal {
  std::string digits;  // significant digits, no trailing zeros, first one not 0
  int exponent = 0;    // value = 0.d1d2... x 10^exponent
};

// The magnitude rounded to 15 significant digits. The C library rounds correctly,
// so we take its digits rather than doing the arithmetic ourselves.
Decimal RoundTo15Digits(double magnitude) {
  char buffer[48];
  // The "%.14e" format gives one digit before the point and 14 after, so 15 significant digits in
  // all.
  std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);  // d.dddddddddddddde[+-]x
  const char* e = std::strchr(buffer, 'e');
  Decimal d;
  d.digits += buffer[0];
  d.digits.append(buffer + 2, static_cast<std::size_t>(e - (buffer + 2)));
  // One is added to the exponent for the 0.d1d2 form, and trailing zeros are stripped. For 123.45
  // the text is 1.23450000000000e+02, so the digits become "12345" and the exponent 3.
  d.exponent = static_cast<int>(std::strtol(e + 1, nullptr, 10)) + 1;
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  return d;
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

}  // namespace

std::string FloatText(double value, char decimalSeparator) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return "0";

  const Decimal d = RoundTo15Digits(std::fabs(value));
  const auto count = static_cast<int>(d.digits.size());
  std::string text = value < 0 ? "-" : "";
  // 0.00012 has exponent -3 and gives "0.00012". 1e20 has exponent 21 and gives "1E20". 1.5e-5 has
  // exponent -4 and gives "1.5E-5".
  if (d.exponent >= -3 && d.exponent <= 15) {
    if (d.exponent <= 0) {
      text += '0';
      text += decimalSeparator;
      text.append(static_cast<std::size_t>(-d.exponent), '0');
      text += d.digits;
    } else if (count <= d.exponent) {
      text += d.digits;
      text.append(static_cast<std::size_t>(d.exponent - count), '0');
    } else {
      // For 123.45 the digits are "12345" and the exponent is 3, so the text is "123" + separator
      // + "45".
      text.append(d.digits, 0, static_cast<std::size_t>(d.exponent));
      text += decimalSeparator;
      text.append(d.digits, static_cast<std::size_t>(d.exponent));
    }
  } else {
    text += d.digits[0];
    if (count > 1) {
      text += decimalSeparator;
      text.append(d.digits, 1);
    }
    const int shown = d.exponent - 1;  // exponent of d1.d2d3...
    text += 'E';
    if (shown < 0) text += '-';
    text += std::to_string(std::abs(shown));
  }
  return text;
}

std::string ShortestText(float value, char decimalSeparator) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  char buffer[32];
  // to_chars with no precision gives the shortest round-trip form using '.', which is then swapped
  // for the requested separator.
  std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

std::string CutText(const std::string& text, std::size_t length) { return text.substr(0, length); }

}  // namespace kv
