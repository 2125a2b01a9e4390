/*
 * Converts text to and from packed ASCII. PackAscii maps text into the 64-character set through
 * ToPackedAsciiSet, then pads or cuts it to four characters per group. Each group's four 6-bit
 * values are packed into three bytes, top value first. UnpackAscii reverses the packing for whole
 * groups only.
 */
#include "hart/packed_ascii.h"

#include <cstdint>

namespace kv::hart {
namespace {

constexpr std::size_t kGroupBytes = 3;
constexpr std::size_t kGroupCharacters = 4;

char CharacterOf(std::uint8_t sixBits) {
  // Values 0..31 map to '@'..'_' (1 gives 'A'), while 32..63 stand for themselves (32 is a blank).
  return static_cast<char>(sixBits < 32 ? sixBits + 64 : sixBits);
}

// The 6-bit value of a character of the set: its low six bits.
std::uint8_t SixBitsOf(char c) { return static_cast<std::uint8_t>(c) & 0x3F; }

bool IsContinuationByte(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

bool IsInSet(char32_t c) { return c >= 0x20 && c <= 0x5F; }
bool IsLowerCase(char32_t c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::string UnpackAscii(std::string_view packed) {
  std::string text;
  text.reserve(packed.size() / kGroupBytes * kGroupCharacters);
  // The condition stops before a trailing part group, so 7 bytes give 8 characters.
  for (std::size_t at = 0; at + kGroupBytes <= packed.size(); at += kGroupBytes) {
    const std::uint32_t group = std::uint32_t{static_cast<std::uint8_t>(packed[at])} << 16 |
                                std::uint32_t{static_cast<std::uint8_t>(packed[at + 1])} << 8 |
                                static_cast<std::uint8_t>(packed[at + 2]);
    // Shifts 18, 12, 6 and 0 take the four 6-bit values, top first.
    for (int shift = 18; shift >= 0; shift -= 6)
      text.push_back(CharacterOf(static_cast<std::uint8_t>((group >> shift) & 0x3F)));
  }
  return text;
}

std::string ToPackedAsciiSet(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // A multi-byte lead byte falls to '?' below and its continuation bytes are skipped, so each
    // such character gives one '?'.
    if (IsContinuationByte(byte)) continue;  // the rest of a character already replaced
    if (IsLowerCase(byte))
      out.push_back(static_cast<char>(byte - 'a' + 'A'));
    else if (IsInSet(byte))
      out.push_back(c);
    else
      out.push_back('?');
  }
  return out;
}

bool PackedAsciiHolds(char32_t character) { return IsInSet(character) || IsLowerCase(character); }

std::string PackAscii(std::string_view text, std::size_t packedBytes) {
  const std::size_t groups = packedBytes / kGroupBytes;
  std::string characters = ToPackedAsciiSet(text);
  // Padding or cutting to whole groups lets the loop read exactly four characters per group: 20
  // packed bytes give 6 groups, 24 characters and 18 bytes out.
  characters.resize(groups * kGroupCharacters, ' ');
  std::string packed;
  packed.reserve(groups * kGroupBytes);
  for (std::size_t g = 0; g < groups; ++g) {
    std::uint32_t group = 0;
    // SixBitsOf keeps the low six bits: 'A' (0x41) gives 1 and ' ' (0x20) gives 32.
    for (std::size_t i = 0; i < kGroupCharacters; ++i)
      group = group << 6 | SixBitsOf(characters[g * kGroupCharacters + i]);
    packed.push_back(static_cast<char>(group >> 16));
    packed.push_back(static_cast<char>(group >> 8 & 0xFF));
    packed.push_back(static_cast<char>(group & 0xFF));
  }
  return packed;
}

}  // namespace kv::hart
