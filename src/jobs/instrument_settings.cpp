/*
 * Checks whether a text fits the instrument's packed-ASCII or Latin-1 field and, when it does not,
 * returns a sentence naming the first character it cannot hold or how many characters too many it
 * has; it returns an empty string when the text fits. Both checks drop trailing padding first and
 * count UTF-8 characters rather than bytes. The remaining helpers give a packed text as the
 * instrument stores it, say whether a range and a damping are usable, and map unit codes to and
 * from the unit table's names.
 */
#include "jobs/instrument_settings.h"

#include <cmath>

#include "hart/packed_ascii.h"
#include "hart/unit_table.h"

namespace kv::jobs {
namespace {

constexpr std::string_view kPackedSet =
    "capitals, digits, blanks and !\"#$%&'()*+,-./:;<=>?@[\\]^_";

// Continuation bytes (10xxxxxx) are not counted, so each UTF-8 character counts once.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::string_view WithoutTrailing(std::string_view text, std::string_view padding) {
  // A text that is empty or only padding gives npos, and so an empty view.
  const std::size_t end = text.find_last_not_of(padding);
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The UTF-8 character that starts at `at`, as the text has it.
std::string CharacterAt(std::string_view text, std::size_t at) {
  // The scan runs over the continuation bytes, so "é" (C3 A9) is quoted whole.
  std::size_t end = at + 1;
  while (end < text.size() && IsContinuation(static_cast<unsigned char>(text[end]))) ++end;
  return std::string(text.substr(at, end - at));
}

std::string TooLong(std::size_t characters, std::size_t length) {
  return "has " + std::to_string(characters) + " characters, more than the " +
         std::to_string(length) + " the instrument keeps";
}

}  // namespace

std::string PackedTextFault(std::string_view text, std::size_t length) {
  const std::string_view kept = WithoutTrailing(text, " ");
  std::size_t characters = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto byte = static_cast<unsigned char>(kept[i]);
    if (IsContinuation(byte)) continue;
    ++characters;
    const bool lower = byte >= 'a' && byte <= 'z';
    // Blank through underscore (0x20..0x5F) pass, and so do a..z because they stand for capitals;
    // a control byte or any multi-byte lead byte fails.
    if (!lower && (byte < 0x20 || byte > 0x5F)) {
      return "holds \"" + CharacterAt(kept, i) + "\", which packed ASCII has not (" +
             std::string(kPackedSet) + ")";
    }
  }
  // "PT-101  " counts 6 characters, since trailing blanks are the field's padding.
  return characters > length ? TooLong(characters, length) : std::string();
}

std::string Latin1TextFault(std::string_view text, std::size_t length) {
  // The explicit length 2 keeps the NUL in the padding set; a plain " \0" literal would stop at
  // the NUL.
  const std::string_view kept = WithoutTrailing(text, std::string_view(" \0", 2));
  std::size_t characters = 0;
  // Each pass takes one character of one or two bytes, so the count advances per pass, not per
  // byte.
  for (std::size_t i = 0; i < kept.size(); ++characters) {
    const auto byte = static_cast<unsigned char>(kept[i]);
    // U+0080..U+00FF are the two-byte sequences C2 80..C3 BF.
    const bool twoByte = (byte == 0xC2 || byte == 0xC3) && i + 1 < kept.size() &&
                         IsContinuation(static_cast<unsigned char>(kept[i + 1]));
    // Bytes 0x20..0x7F pass as one byte; a lead byte of three or more bytes, or a stray
    // continuation byte, fails.
    if (byte < 0x20 || (byte >= 0x80 && !twoByte)) {
      return "holds \"" + CharacterAt(kept, i) + "\", which ISO Latin-1 text has not";
    }
    i += twoByte ? 2 : 1;
  }
  return characters > length ? TooLong(characters, length) : std::string();
}

std::string PackedAsStored(std::string_view text) {
  // The trailing blanks are stripped after the conversion, so they compare as the stored field
  // gives them back.
  return std::string(WithoutTrailing(hart::ToPackedAsciiSet(text), " "));
}

bool UsableRange(const PvRange& range) {
  // Equal ends give no span; a reversed range (upper below lower) still passes.
  return std::isfinite(range.lower) && std::isfinite(range.upper) && range.lower != range.upper;
}

// Zero passes; NaN and infinities fail.
bool UsableDamping(float seconds) { return std::isfinite(seconds) && seconds >= 0; }

std::optional<std::string> UnitName(std::uint8_t code) {
  // A code that the table files under its "other" item has no name here.
  if (hart::UnitCodeToItem(code) == hart::kOtherUnitItem) return std::nullopt;
  return hart::UnitCodeText(code);
}

std::optional<std::uint8_t> UnitNamed(std::string_view name) {
  const auto code = hart::UnitCodeNamed(name);
  // A name that resolves to an unnamed code is refused, so a code found here always has a
  // UnitName.
  if (!code || !UnitName(*code)) return std::nullopt;
  return code;
}

}  // namespace kv::jobs
