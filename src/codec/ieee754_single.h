// IEEE 754 single-precision values as the instruments and the gateway send them: four bytes,
// the most significant (sign and exponent) first.
//
// Signalling NaNs (exponent bits all set, top fraction bit clear, another fraction bit set;
// HART's "not used" value 7F A0 00 00 is one) decode as quiet NaNs: they show as "NAN" and the
// decode goes on with the next field. Widening one to double as it stands would raise the
// invalid-operation exception, which ends the decode where that exception traps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

constexpr std::size_t kSingleSize = 4;

// The value of a bit pattern; a signalling NaN comes out quiet, with its sign kept.
float SingleFromBits(std::uint32_t bits);

// The value of bytes i .. i+3 in wire order; the caller checks that they are there.
float SingleAt(std::string_view bytes, std::size_t i = 0);

// The four bytes of a value in wire order.
std::string SingleBytes(float value);

}  // namespace kv
