// Packed ASCII, the text of tags, descriptors and messages: every 3 bytes hold four 6-bit
// characters, the first in the top bits. A 6-bit value v is the character v + 64 when v < 32
// ('@', 'A'..'Z', '[', '\', ']', '^', '_'), else v itself (' ', '!'..'?'): 64 characters,
// 0x20..0x5F, upper case only.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kv::hart {

// Four characters for every whole group of 3 bytes; a part group at the end is not decoded.
// Trailing blanks are kept: they are the padding of the field.
std::string UnpackAscii(std::string_view packed);

// `text` in the 64-character set: lower-case letters become upper case, every other character
// outside the set becomes '?' (a UTF-8 sequence counts as one character). For a text that
// PackedAsciiHolds whole, these are the capitals an instrument stores and reads back.
std::string ToPackedAsciiSet(std::string_view text);

// Whether packed ASCII holds the character (a code point): the 64 of the set, and the
// lower-case letters, which it stores as capitals.
bool PackedAsciiHolds(char32_t character);

// `text` (through ToPackedAsciiSet) as `packedBytes` bytes, rounded down to whole groups of 3:
// cut after packedBytes / 3 * 4 characters, padded with blanks up to them.
std::string PackAscii(std::string_view text, std::size_t packedBytes);

}  // namespace kv::hart
