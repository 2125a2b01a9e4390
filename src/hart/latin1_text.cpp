/*
 * Converts between UTF-8 strings and fixed-size Latin-1 fields. Utf8Characters splits text into
 * code points and sends each malformed byte out alone as U+FFFD. Utf8ToLatin1 builds on it: code
 * points above 0xFF become '?', and the result is cut or NUL-padded to the field size.
 * Latin1ToUtf8 goes the other way byte by byte, and WithoutPadding strips the NUL and blank fill
 * of a fixed field.
 */
#include "hart/latin1_text.h"

#include <cstdint>

namespace kv::hart {
namespace {

std::uint8_t At(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

bool IsContinuation(std::string_view bytes, std::size_t i) {
  // The bounds test comes first, so a sequence cut short by the end of the text counts as not
  // whole instead of reading past it.
  return i < bytes.size() && (At(bytes, i) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence a lead byte opens (1 for ASCII); 0 for a byte that opens none.
std::size_t SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only open overlong two-byte forms, and 0xF5..0xFF would pass U+10FFFF, so
  // they open nothing.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The code point of a whole sequence; U+FFFD for one that is too long for its value
// (overlong) or names no character.
char32_t CodePointOf(std::string_view bytes) {
  constexpr char32_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // kLeadBits and kSmallest are indexed by the sequence length, 1 to 4: for E2 82 AC, E2 & 0x0F
  // gives 2, then 0x82, then 0x20AC.
  char32_t value = At(bytes, 0) & kLeadBits[bytes.size()];
  for (std::size_t k = 1; k < bytes.size(); ++k) value = value << 6 | (At(bytes, k) & 0x3F);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // E0 80 80 decodes to 0, below 0x800, so it is overlong and gives U+FFFD.
  if (value < kSmallest[bytes.size()] || value > 0x10FFFF || surrogate)
    return kReplacementCharacter;
  return value;
}

}  // namespace

std::vector<Utf8Character> Utf8Characters(std::string_view text) {
  std::vector<Utf8Character> characters;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = SequenceLength(At(text, i));
    bool whole = length > 0;
    // On failure only the lead byte is consumed, so the byte after it is tried again as a new
    // lead.
    for (std::size_t k = 1; whole && k < length; ++k) whole = IsContinuation(text, i + k);
    if (!whole) {
      characters.push_back({kReplacementCharacter, text.substr(i, 1)});
      ++i;
      continue;
    }
    const std::string_view bytes = text.substr(i, length);
    characters.push_back({CodePointOf(bytes), bytes});
    i += length;
  }
  return characters;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string text;
  // Two bytes per input byte is the most the loop can write.
  text.reserve(latin1.size() * 2);
  for (std::size_t i = 0; i < latin1.size(); ++i) {
    const std::uint8_t byte = At(latin1, i);
    if (byte < 0x80) {
      text.push_back(static_cast<char>(byte));
    } else {
      // A byte 0x80..0xFF becomes two bytes: 0xE9 gives 0xC3 0xA9.
      text.push_back(static_cast<char>(0xC0 | byte >> 6));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

std::string Utf8ToLatin1(std::string_view text, std::size_t size) {
  std::string latin1;
  latin1.reserve(size);
  for (const Utf8Character& c : Utf8Characters(text)) {
    // The size test precedes the push, so a longer text is cut at size; the resize below pads a
    // shorter one with NULs.
    if (latin1.size() == size) break;
    latin1.push_back(c.codePoint <= 0xFF ? static_cast<char>(c.codePoint) : '?');
  }
  latin1.resize(size, '\0');
  return latin1;
}

std::string_view WithoutPadding(std::string_view text) {
  // The literal needs its explicit length of 2 so that NUL is in the set; a field of nothing but
  // padding gives an empty view.
  const std::size_t end = text.find_last_not_of(std::string_view("\0 ", 2));
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace kv::hart
