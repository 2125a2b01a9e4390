/*
 * Converts between the four-byte wire form and float values. SingleAt reads a 32-bit word through
 * Uint32At and hands it to SingleFromBits, which reinterprets the bits and sets the quiet bit on
 * any NaN pattern. SingleBytes appends a float's bits through AppendUint32.
 */
#include "codec/ieee754_single.h"

#include <bit>

#include "codec/big_endian.h"

namespace kv {
namespace {

constexpr std::uint32_t kExponentBits = 0x7F800000;
constexpr std::uint32_t kFractionBits = 0x007FFFFF;
constexpr std::uint32_t kQuietBit = 0x00400000;  // the top fraction bit

}  // namespace

float SingleFromBits(std::uint32_t bits) {
  const bool nan = (bits & kExponentBits) == kExponentBits && (bits & kFractionBits) != 0;
  return std::bit_cast<float>(nan ? bits | kQuietBit : bits);
}

float SingleAt(std::string_view bytes, std::size_t i) { return SingleFromBits(Uint32At(bytes, i)); }

std::string SingleBytes(float value) {
  std::string bytes;
  AppendUint32(bytes, std::bit_cast<std::uint32_t>(value));
  return bytes;
}

}  // namespace kv
