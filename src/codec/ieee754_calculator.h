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

// What the calculator shows: the first 10 characters of FloatText of the single, widened to
// double without change of value.
std::string CalculatorValueText(std::uint32_t bits, char decimalSeparator = '.');

}  // namespace kv
