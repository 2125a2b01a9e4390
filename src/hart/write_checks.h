// What a master checks before it writes into an instrument: each check gives the words of its
// refusal, which begin with the field's name ("Tag: ..."), or none when the value may be sent.
// The instrument may still refuse what passes (its own limits, write protection).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hart/field_sizes.h"

namespace kv::hart {

using Refusal = std::optional<std::string>;

// The packed ASCII texts: at most this many characters, each one packed ASCII holds
// (PackedAsciiHolds; lower case is stored as capitals: ToPackedAsciiSet shows them).
constexpr std::size_t kTagCharacters = kTagBytes / 3 * 4;
constexpr std::size_t kDescriptorCharacters = kDescriptorBytes / 3 * 4;
constexpr std::size_t kMessageCharacters = kMessageBytes / 3 * 4;
// The long tag: ISO Latin-1 characters, control characters excepted.
constexpr std::size_t kLongTagCharacters = kLongTagBytes;

Refusal CheckPackedText(std::string_view field, std::string_view text, std::size_t maxCharacters);
Refusal CheckTag(std::string_view tag);                // "Tag"
Refusal CheckDescriptor(std::string_view descriptor);  // "Descriptor"
Refusal CheckMessage(std::string_view message);        // "Message"
Refusal CheckLongTag(std::string_view longTag);        // "Long tag"

// The date of command 18: a day that exists, in a year one byte after 1900 holds.
struct HartDate {
  int day = 1;
  int month = 1;
  int year = 1900;
};
constexpr int kFirstYear = kYearBase;
constexpr int kLastYear = kYearBase + 255;
Refusal CheckDate(const HartDate& date);  // "Date"

constexpr std::uint32_t kMaxFinalAssemblyNumber = 0xFFFFFF;  // three bytes
Refusal CheckFinalAssemblyNumber(std::uint32_t number);      // "Final assembly number"

// Values sent as singles: checked as the single they become, so that a value too large for
// one is refused, and two values that differ only beyond its precision count as the same.
Refusal CheckDamping(double seconds);                  // "Damping": finite, not negative
Refusal CheckRangeValues(double upper, double lower);  // "Upper/Lower range value": finite, apart
Refusal CheckFixedCurrent(double milliamperes);        // "Fixed current": finite, not negative

// A units code for the primary variable (command 44) or its range values (35, `field` "Range
// values unit"): one the unit table knows, measuring what the PV's unit now measures (a
// pressure PV takes "bar" but not "degC"). When the PV's unit measures nothing the table
// knows of (percent, an unknown code), any known unit passes.
Refusal CheckUnitForPv(std::string_view field, std::uint8_t unitCode, std::uint8_t pvUnitNow);

}  // namespace kv::hart
