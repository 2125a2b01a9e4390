// Rules that every result of the hex text parser and the IEEE 754 calculator keeps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checks/violations.h"
#include "codec/hex_text_parser.h"
#include "codec/ieee754_calculator.h"

namespace kv::fuzz {

Violations CheckHexText(std::string_view text, std::size_t cap, const HexTextResult& result);

Violations CheckCalculatorInput(std::string_view text, const CalculatorInput& input);

// The shown value of any bit pattern, with '.' and with ',' as the decimal separator.
Violations CheckCalculatorValueText(std::uint32_t bits);

}  // namespace kv::fuzz
