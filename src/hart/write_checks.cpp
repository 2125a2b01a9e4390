/*
 * Implements the checks a master makes before it writes. Texts are split into UTF-8 characters and
 * checked for their count and for what packed ASCII or Latin-1 can hold. Dates are checked for a
 * real day, numbers as the single-precision floats they are sent as, and unit codes against the
 * unit table's classifications. Every refusal is built by Field, so its words begin with the
 * field's name. Each check returns at its first failure, so it names one problem per call.
 */
#include "hart/write_checks.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "codec/float_text.h"
#include "codec/hex_display.h"
#include "hart/code_words.h"
#include "hart/latin1_text.h"
#include "hart/packed_ascii.h"
#include "hart/unit_table.h"

namespace kv::hart {
namespace {

std::string Field(std::string_view field, const std::string& words) {
  return std::string(field) + ": " + words;
}

// Covers C0 controls, DEL and the C1 range 0x80-0x9F. The long tag refuses these code points even
// though Latin-1 has bytes for them.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// "\"é\" (U+00E9)"; a control character by its number alone, a stray byte as a byte.
std::string CharacterWords(const Utf8Character& c) {
  // A real U+FFFD takes three bytes in UTF-8. Only a single byte that decoded to the replacement
  // character is named as a raw byte.
  if (c.codePoint == kReplacementCharacter && c.bytes.size() == 1)
    return "the byte " + ByteToHex(static_cast<std::uint8_t>(c.bytes[0])) +
           ", which is no UTF-8 character";
  char number[16];
  // At least four hex digits are printed, so "é" shows as U+00E9. The 16-byte buffer leaves room
  // for "U+" and six digits.
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c.codePoint));
  if (IsControl(c.codePoint)) return std::string("the control character ") + number;
  return "\"" + std::string(c.bytes) + "\" (" + number + ")";
}

// Callers pass the number of decoded characters, not bytes. A 9-character tag against a limit of 8
// gives "Tag: at most 8 characters, not 9".
Refusal TooLong(std::string_view field, std::size_t characters, std::size_t most) {
  if (characters <= most) return std::nullopt;
  return Field(
      field, "at most " + std::to_string(most) + " characters, not " + std::to_string(characters));
}

std::string Number(float value) { return ShortestText(value); }

// A value as the single it is sent as; none when the single cannot hold it.
std::optional<float> AsSingle(double value) {
  // A NaN or infinite input stays non-finite after the narrowing and is refused. Finite values go
  // on as the float the request will carry.
  const auto single = static_cast<float>(value);
  if (!std::isfinite(single)) return std::nullopt;
  return single;
}

// The unit appears in both refusals. A damping of -2 gives "Damping: must not be negative (-2 s)".
Refusal NotNegative(std::string_view field, double value, const char* unit) {
  const auto single = AsSingle(value);
  if (!single) return Field(field, std::string("must be a finite number of ") + unit);
  if (*single < 0)
    return Field(field, "must not be negative (" + Number(*single) + " " + unit + ")");
  return std::nullopt;
}

constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

int DaysIn(int month, int year) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 is a leap year and 1900 is not, so February 1900 has 28 days. The month
  // must already be 1..12, because kDays is indexed by month - 1.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// What a unit measures, in words.
std::string QuantityWords(std::uint8_t classification) {
  // Classification 0 is worded as no quantity. CheckUnitForPv only reaches here with 0 for the
  // wanted unit, because a PV classification of 0 returns earlier.
  return classification == 0 ? "no quantity of its own" : ClassificationText(classification);
}

}  // namespace

Refusal CheckPackedText(std::string_view field, std::string_view text, std::size_t maxCharacters) {
  const std::vector<Utf8Character> characters = Utf8Characters(text);
  // The length is checked before the characters. A text that is both too long and holds a
  // character packed ASCII cannot hold is refused for its length.
  if (Refusal refusal = TooLong(field, characters.size(), maxCharacters)) return refusal;
  for (const Utf8Character& c : characters)
    if (!PackedAsciiHolds(c.codePoint))
      return Field(field, "packed ASCII cannot hold " + CharacterWords(c));
  return std::nullopt;
}

Refusal CheckTag(std::string_view tag) { return CheckPackedText("Tag", tag, kTagCharacters); }

Refusal CheckDescriptor(std::string_view descriptor) {
  return CheckPackedText("Descriptor", descriptor, kDescriptorCharacters);
}

Refusal CheckMessage(std::string_view message) {
  return CheckPackedText("Message", message, kMessageCharacters);
}

Refusal CheckLongTag(std::string_view longTag) {
  constexpr std::string_view kField = "Long tag";
  const std::vector<Utf8Character> characters = Utf8Characters(longTag);
  if (Refusal refusal = TooLong(kField, characters.size(), kLongTagCharacters)) return refusal;
  for (const Utf8Character& c : characters) {
    // Latin-1 takes each code point up to U+00FF as one byte, so the character count is also the
    // byte count. "é" passes; a tab or U+20AC does not.
    if (c.codePoint > 0xFF) return Field(kField, "ISO Latin-1 cannot hold " + CharacterWords(c));
    if (IsControl(c.codePoint)) return Field(kField, CharacterWords(c) + " cannot be written");
  }
  return std::nullopt;
}

Refusal CheckDate(const HartDate& date) {
  constexpr std::string_view kField = "Date";
  if (date.year < kFirstYear || date.year > kLastYear)
    return Field(kField, "the year must be " + std::to_string(kFirstYear) + " to " +
                             std::to_string(kLastYear) + ", not " + std::to_string(date.year));
  // The month is checked before the day because DaysIn and kMonths index by month - 1. For month 0
  // or 13 they would read outside their arrays.
  if (date.month < 1 || date.month > 12)
    return Field(kField, "there is no month " + std::to_string(date.month) + " (1 to 12)");
  const int days = DaysIn(date.month, date.year);
  // For 2023-02-29 this gives "Date: February 2023 has no day 29 (1 to 28)".
  if (date.day < 1 || date.day > days)
    return Field(kField, std::string(kMonths[static_cast<std::size_t>(date.month - 1)]) + " " +
                             std::to_string(date.year) + " has no day " + std::to_string(date.day) +
                             " (1 to " + std::to_string(days) + ")");
  return std::nullopt;
}

Refusal CheckFinalAssemblyNumber(std::uint32_t number) {
  // 0xFFFFFF is 16777215, the largest value three bytes hold.
  if (number <= kMaxFinalAssemblyNumber) return std::nullopt;
  return Field("Final assembly number", "at most " + std::to_string(kMaxFinalAssemblyNumber) +
                                            " (three bytes), not " + std::to_string(number));
}

Refusal CheckDamping(double seconds) { return NotNegative("Damping", seconds, "s"); }

Refusal CheckFixedCurrent(double milliamperes) {
  return NotNegative("Fixed current", milliamperes, "mA");
}

Refusal CheckRangeValues(double upper, double lower) {
  const auto upperSingle = AsSingle(upper);
  if (!upperSingle) return Field("Upper range value", "must be a finite number");
  const auto lowerSingle = AsSingle(lower);
  if (!lowerSingle) return Field("Lower range value", "must be a finite number");
  // The values are compared as singles, so upper 1.00000001 and lower 1.0 both become 1.0f and are
  // refused as a zero span. An upper value below the lower passes; only equal values are refused.
  if (*upperSingle == *lowerSingle)
    return Field("Upper range value", "must differ from the lower range value (both " +
                                          Number(*upperSingle) + "): the span would be 0");
  return std::nullopt;
}

Refusal CheckUnitForPv(std::string_view field, std::uint8_t unitCode, std::uint8_t pvUnitNow) {
  const auto wanted = UnitClassification(unitCode);
  // An unknown wanted code is refused outright, whatever the PV's unit.
  if (!wanted) return Field(field, "the unit table has no unit code " + std::to_string(unitCode));
  const auto pv = UnitClassification(pvUnitNow);
  // The PV's current unit restricts the choice only when the table knows it and gives it a
  // non-zero classification. Otherwise any known unit passes. Asking degC for a PV in bar names
  // both quantities in the refusal.
  if (!pv || *pv == 0 || *pv == *wanted) return std::nullopt;
  return Field(field, UnitCodeWords(unitCode) + " measures " + QuantityWords(*wanted) +
                          ", but the PV measures " + QuantityWords(*pv) + " (now " +
                          UnitCodeWords(pvUnitNow) + ")");
}

}  // namespace kv::hart
