// The texts of two settings whose values are not plain numbers: the coefficients the gateway
// stores as five-character texts, and the bytes of a custom read command written as hex text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::gw {

inline constexpr std::size_t kCoefficientWidth = 5;

// The number a coefficient text stands for: a plain decimal number ("1.000", "-2.5", "12345")
// in at most five characters, blanks around it allowed, as the gateway pads them. Empty for
// anything else.
std::optional<double> CoefficientValue(std::string_view text);

// "01 03 00": two upper-case hex digits per byte, one blank between bytes; no bytes give "".
std::string CommandBytesText(std::string_view bytes);
// The bytes of a text in exactly that form; empty for any other text.
std::optional<std::string> CommandBytesFromText(std::string_view text);

}  // namespace kv::gw
