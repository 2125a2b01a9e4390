#include "codec/ieee754_calculator.h"

#include "codec/float_text.h"
#include "codec/ieee754_single.h"

namespace kv {

namespace {

int HexDigitValue(std::string_view text, std::size_t position) {
  if (position >= text.size()) return -1;
  const char c = text[position];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

CalculatorInput ParseCalculatorInput(std::string_view text) {
  const std::size_t separators = text.size() / 3;
  for (std::size_t i = 0; i < separators; ++i) {
    if (text[3 * i + 2] != ' ') return {0, CalculatorError::NoSpaces};
  }

  // One group more than there are separators: a text ending in a blank or a lone digit
  // leaves that last group incomplete, and an empty text has no digits at all.
  CalculatorInput input;
  bool illegal = false;
  for (std::size_t g = 0; g <= separators; ++g) {
    const int high = HexDigitValue(text, 3 * g);
    const int low = HexDigitValue(text, 3 * g + 1);
    if (high < 0 || low < 0) {
      illegal = true;
      continue;
    }
    if (g < 4) input.bits |= static_cast<std::uint32_t>(high * 16 + low) << (24 - 8 * g);
  }
  if (illegal) return {0, CalculatorError::IllegalCharacters};
  return input;
}

const char* CalculatorMessage(CalculatorError error) {
  switch (error) {
    case CalculatorError::NoSpaces: return "input data without spaces";
    case CalculatorError::IllegalCharacters:
      return "there are illegal characters, please re-enter!";
    case CalculatorError::None: break;
  }
  return "";
}

std::string CalculatorValueText(std::uint32_t bits, char decimalSeparator) {
  return CutText(FloatText(SingleFromBits(bits), decimalSeparator), 10);
}

}  // namespace kv
