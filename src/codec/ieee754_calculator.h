// The IEEE 754 calculator: four hex bytes to their single-precision value.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

enum class CalculatorError { None, NoSpaces, IllegalCharacters };

struct CalculatorInput {
  std::uint32_t bits = 0;  // first group most significant; missing groups are 0x00
  CalculatorError error = CalculatorError::None;
};

CalculatorInput ParseCalculatorInput(std::string_view text);

// "input data without spaces" / "there are illegal characters, please re-enter!".
const char* CalculatorMessage(CalculatorError error);

// The single-precision value of a bit pattern, widened to double without change of value.
// Signalling NaNs come out as a (quiet) NaN.
double SingleBitsToDouble(std::uint32_t bits);

// What the calculator shows: the first 10 characters of FloatText.
std::string CalculatorValueText(std::uint32_t bits, char decimalSeparator = '.');

}  // namespace kv
