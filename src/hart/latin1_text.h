// ISO Latin-1 text fields (the long tag): one byte a character, U+0000..U+00FF. The program's
// own strings are UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv::hart {

// One character of a UTF-8 text: its code point and the bytes that carry it. A byte that is no
// part of a well-formed sequence stands alone, as U+FFFD.
struct Utf8Character {
  char32_t codePoint = 0;
  std::string_view bytes;
};
constexpr char32_t kReplacementCharacter = 0xFFFD;
std::vector<Utf8Character> Utf8Characters(std::string_view text);

// Every byte as the character of that code point, in UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

// UTF-8 `text` as `size` Latin-1 bytes: a character above U+00FF, or a byte that is no part of
// a well-formed UTF-8 sequence, becomes '?'; cut at `size`, padded with NULs up to it.
std::string Utf8ToLatin1(std::string_view text, std::size_t size);

// `text` without the trailing NULs and blanks that pad a fixed-size field.
std::string_view WithoutPadding(std::string_view text);

}  // namespace kv::hart
