/*
 * Checks results of the hex text parser, the calculator's input parser and the calculator's value
 * text against rules recomputed here from the typed text or the bit pattern alone. Each broken
 * rule is collected in a Violations list through Expect. Each check first works out what the text
 * satisfies (separators, digits, group count), then ties the error kind, the message and the
 * returned value to that.
 */
#include "checks/codec_invariants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "codec/float_text.h"
#include "codec/hex_display.h"
#include "codec/ieee754_single.h"

namespace kv::fuzz {

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

std::string WithSeparator(std::string text, char separator) {
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

}  // namespace

Violations CheckHexText(std::string_view text, std::size_t cap, const HexTextResult& result) {
  Violations v;
  // A two-character tail counts as a group and a lone character does not, and groups past the cap
  // are not judged: "AB CD" gives 2 groups, "AB C" gives 1, and "AB CD" with cap 1 gives 1.
  const std::size_t groups = std::min(text.size() / 3 + (text.size() % 3 == 2 ? 1 : 0), cap);
  // With no group (empty text or cap 0) separators never hold, so acceptance is a violation and
  // only a "no space" error fits.
  bool separatorsHold = groups > 0;
  bool digitsHold = true;
  for (std::size_t k = 0; k < groups; ++k) {
    // Only blanks between counted groups are checked; whatever follows the last counted group is
    // not.
    if (k + 1 < groups && text[3 * k + 2] != ' ') separatorsHold = false;
    if (!IsHexDigit(text[3 * k]) || !IsHexDigit(text[3 * k + 1])) digitsHold = false;
  }

  Expect(v, result.bytes.size() <= cap, "more bytes than the cap");
  const bool failed = result.error != HexTextError::None;
  Expect(v, !failed || result.bytes.empty(), "bytes returned with an error");
  Expect(v, failed == (*HexTextMessage(result.error) != '\0'),
         "message does not match the outcome");
  switch (result.error) {
    case HexTextError::None:
      Expect(v, separatorsHold && digitsHold,
             "text accepted although a separator or digit is wrong");
      Expect(v, result.bytes.size() == groups, "byte count is not the group count");
      // The bytes shown as hex text give back what was typed, group for group.
      if (result.bytes.size() == groups && groups > 0) {
        // Comparing 3 * groups - 1 characters leaves out the blank after the last group, e.g. the
        // 5 characters "AB CD" for 2 groups.
        Expect(v,
               BytesToHexText(result.bytes).substr(0, 3 * groups - 1) ==
                   text.substr(0, 3 * groups - 1),
               "bytes do not reproduce the typed groups");
      }
      break;
    case HexTextError::NoSpace:
      Expect(v, !separatorsHold, "\"no space\" although every separator is a blank");
      break;
    case HexTextError::BadDigit:
      // A wrong separator must be reported ahead of a bad digit, so a bad digit is only allowed
      // when every separator holds.
      Expect(v, separatorsHold, "bad digit reported before a wrong separator");
      Expect(v, !digitsHold, "bad digit reported although every digit is upper-case hex");
      break;
  }
  return v;
}

Violations CheckCalculatorInput(std::string_view text, const CalculatorInput& input) {
  Violations v;
  // Every third character from index 2 is a separator: "AB CD" has 1, at index 2.
  const std::size_t separators = text.size() / 3;
  bool separatorsHold = true;
  for (std::size_t i = 0; i < separators; ++i)
    separatorsHold = separatorsHold && text[3 * i + 2] == ' ';
  bool digitsHold = true;
  // The group after the last separator is checked too, and every group needs both digits inside
  // the text: an empty text, "AB " and "AB CD E" all fail here.
  for (std::size_t g = 0; g <= separators; ++g) {
    for (std::size_t at : {3 * g, 3 * g + 1})
      digitsHold = digitsHold && at < text.size() && IsHexDigit(text[at]);
  }

  const bool failed = input.error != CalculatorError::None;
  Expect(v, failed == (*CalculatorMessage(input.error) != '\0'),
         "message does not match the outcome");
  Expect(v, !failed || input.bits == 0, "bits returned with an error");
  switch (input.error) {
    case CalculatorError::None: {
      Expect(v, separatorsHold && digitsHold,
             "text accepted although a separator or digit is wrong");
      // The first four groups, most significant first; groups not typed are zero.
      std::string expected;
      for (std::size_t g = 0; g < 4; ++g) {
        // Groups past the typed ones read as "00" and groups after the fourth are ignored, so "12
        // 34" expects the bits 0x12340000.
        expected += g <= separators ? std::string(text.substr(3 * g, 2)) : "00";
      }
      std::string actual;
      for (int shift = 24; shift >= 0; shift -= 8)
        actual += ByteToHex((input.bits >> shift) & 0xFF);
      Expect(v, actual == expected, "bits " + actual + " are not the typed groups " + expected);
      break;
    }
    case CalculatorError::NoSpaces:
      Expect(v, !separatorsHold, "\"without spaces\" although every separator is a blank");
      break;
    case CalculatorError::IllegalCharacters:
      Expect(v, separatorsHold, "illegal characters reported before a wrong separator");
      Expect(v, !digitsHold, "illegal characters reported although every group is complete hex");
      break;
  }
  return v;
}

Violations CheckCalculatorValueText(std::uint32_t bits) {
  Violations v;
  const std::string text = CalculatorValueText(bits, '.');
  const std::string comma = CalculatorValueText(bits, ',');
  const double value = SingleFromBits(bits);
  const bool negative = (bits & 0x80000000U) != 0;

  Expect(v, !text.empty() && text.size() <= 10,
         "value text \"" + text + "\" is not 1..10 characters");
  Expect(v, comma == WithSeparator(text, ','),
         "decimal separator not used: \"" + comma + "\" for \"" + text + "\"");
  Expect(v,
         text.find_first_not_of("-0123456789.E") == std::string::npos || text == "NAN" ||
             text == "INF" || text == "-INF",
         "unexpected characters in \"" + text + "\"");
  if (std::isnan(value)) {
    Expect(v, text == "NAN", "a NaN pattern shows \"" + text + "\"");
  } else if (std::isinf(value)) {
    Expect(v, text == (negative ? "-INF" : "INF"), "an infinity shows \"" + text + "\"");
  } else if (value == 0.0) {
    Expect(v, text == "0", "a zero shows \"" + text + "\"");
  } else {
    Expect(v, (text[0] == '-') == negative, "sign of \"" + text + "\" is wrong");
    // A text that was not cut reads back as the value, to 15 significant digits.
    const std::string whole = FloatText(value);
    // A FloatText of at most 10 characters must be shown unchanged and read back by strtod within
    // a relative 1e-14; a longer one must be cut to its first 10 characters.
    if (whole.size() <= 10) {
      Expect(v, whole == text, "uncut text \"" + whole + "\" was changed to \"" + text + "\"");
      const double back = std::strtod(whole.c_str(), nullptr);
      Expect(v, std::fabs(back - value) <= std::fabs(value) * 1e-14,
             "\"" + whole + "\" does not read back");
    } else {
      Expect(v, whole.compare(0, 10, text) == 0,
             "\"" + text + "\" is not the start of \"" + whole + "\"");
    }
  }
  return v;
}

}  // namespace kv::fuzz
