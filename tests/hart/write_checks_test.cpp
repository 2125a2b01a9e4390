// The checks made before a write is sent: what passes, and what is refused in words that
// name the field and say why.
#include "hart/write_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hart/packed_ascii.h"

namespace kv::hart {
namespace {

// One check's outcome beside the refusal text expected of it.
struct CheckCase {
  const char* name;
  Refusal got;
  const char* refusal;  // nullptr: passes
};

// value_or puts "(passed)" in place of a missing refusal, so a check that wrongly passes shows
// that word in the failure instead of an empty optional.
void ExpectCases(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refusal == nullptr)
      EXPECT_EQ(c.got, std::nullopt);
    else
      EXPECT_EQ(c.got.value_or("(passed)"), c.refusal);
  }
}

// Limits are counted in characters: 8 for a tag, 16 for a descriptor, and 32 for a message or a
// long tag. A refusal quotes the offending character and its code point, or the raw byte when it
// is not valid UTF-8.
TEST(WriteChecks, TextsFitTheirFieldInCharactersItCanHold) {
  ExpectCases({
      {"a tag of eight", CheckTag("PT-101AB"), nullptr},
      {"lower case, stored as capitals", CheckTag("pt-101"), nullptr},
      {"an empty tag", CheckTag(""), nullptr},
      {"a tag of nine", CheckTag("PT-101ABC"), "Tag: at most 8 characters, not 9"},
      {"a character beyond ASCII", CheckTag("T\xC3\xA9"),
       "Tag: packed ASCII cannot hold \"\xC3\xA9\" (U+00E9)"},
      {"ASCII past the set", CheckDescriptor("PUMP {1}"),
       "Descriptor: packed ASCII cannot hold \"{\" (U+007B)"},
      {"a control character", CheckDescriptor("A\tB"),
       "Descriptor: packed ASCII cannot hold the control character U+0009"},
      {"a byte that is no UTF-8", CheckDescriptor("A\xFF"),
       "Descriptor: packed ASCII cannot hold the byte FF, which is no UTF-8 character"},
      {"a descriptor of sixteen", CheckDescriptor("INLET PRESSURE 1"), nullptr},
      {"a descriptor of seventeen", CheckDescriptor("INLET PRESSURE 12"),
       "Descriptor: at most 16 characters, not 17"},
      {"a message of 32", CheckMessage(std::string(32, '@')), nullptr},
      {"a message of 33", CheckMessage(std::string(33, '_')),
       "Message: at most 32 characters, not 33"},
      // Latin-1: one character a byte, however many bytes its UTF-8 takes.
      {"a long tag of 32 Latin-1 characters",
       CheckLongTag(std::string(16, 'a') +
                    [] {
                      // Sixteen two-byte UTF-8 characters make 32 bytes but only 16 Latin-1
                      // characters. The long tag is therefore 48 bytes yet 32 characters, and it
                      // passes.
                      std::string s;
                      for (int i = 0; i < 16; ++i) s += "\xC3\x98";
                      return s;
                    }()),
       nullptr},
      {"a long tag of 33", CheckLongTag(std::string(33, 'x')),
       "Long tag: at most 32 characters, not 33"},
      {"a character beyond Latin-1", CheckLongTag("FT 4711 \xE2\x82\xAC"),
       "Long tag: ISO Latin-1 cannot hold \"\xE2\x82\xAC\" (U+20AC)"},
      {"a NUL inside", CheckLongTag(std::string("A\0B", 3)),
       "Long tag: the control character U+0000 cannot be written"},
  });
}

// The set runs from space to underscore. Lower case letters are accepted because they are stored
// as capitals; backtick, braces, tilde, DEL and anything beyond ASCII are not.
TEST(WriteChecks, PackedAsciiHoldsItsSetAndLowerCase) {
  for (char32_t c : {U' ', U'@', U'A', U'Z', U'_', U'?', U'0', U'a', U'z'})
    EXPECT_TRUE(PackedAsciiHolds(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'\t', U'`', U'{', U'~', U'\x7F', U'\xE9', U'\x2103'})
    EXPECT_FALSE(PackedAsciiHolds(c)) << static_cast<unsigned>(c);
  // Only letters change; digits, the hyphen and the blank stay as typed.
  EXPECT_EQ(ToPackedAsciiSet("pt-101 Inlet"), "PT-101 INLET") << "what the instrument stores";
}

// The year is held as one byte counted from 1900, so 1900 + 255 = 2155 is the last. Leap years
// follow the Gregorian rule, so 2000 has 29 February and 1900 does not. The month is checked
// before the day, and a day refusal names that month's range.
TEST(WriteChecks, ADateThatExistsInTheYearsOneByteHolds) {
  ExpectCases({
      {"an ordinary day", CheckDate({15, 3, 2024}), nullptr},
      {"29 February of a leap year", CheckDate({29, 2, 2024}), nullptr},
      {"29 February of 2000", CheckDate({29, 2, 2000}), nullptr},
      {"29 February of 2023", CheckDate({29, 2, 2023}),
       "Date: February 2023 has no day 29 (1 to 28)"},
      {"29 February of 1900, no leap year", CheckDate({29, 2, 1900}),
       "Date: February 1900 has no day 29 (1 to 28)"},
      {"31 April", CheckDate({31, 4, 2024}), "Date: April 2024 has no day 31 (1 to 30)"},
      {"day 0", CheckDate({0, 1, 2024}), "Date: January 2024 has no day 0 (1 to 31)"},
      {"month 13", CheckDate({1, 13, 2024}), "Date: there is no month 13 (1 to 12)"},
      {"month 0", CheckDate({1, 0, 2024}), "Date: there is no month 0 (1 to 12)"},
      {"the first year", CheckDate({1, 1, 1900}), nullptr},
      {"the last year", CheckDate({31, 12, 2155}), nullptr},
      {"before the first", CheckDate({31, 12, 1899}),
       "Date: the year must be 1900 to 2155, not 1899"},
      {"after the last", CheckDate({1, 1, 2156}), "Date: the year must be 1900 to 2155, not 2156"},
  });
}

// 16777215 is 2 to the 24th minus 1, the largest value three bytes hold. Damping of 1e39 exceeds a
// single's largest value, about 3.4e38, so it is refused as not finite. Range order is free, but
// 100.000001 rounds to 100 as a single and leaves a span of 0. A fixed current of 0 passes because
// it leaves fixed current mode.
TEST(WriteChecks, NumbersThatTheirSingleOrBytesHold) {
  ExpectCases({
      {"the largest final assembly number", CheckFinalAssemblyNumber(16777215), nullptr},
      {"one past it", CheckFinalAssemblyNumber(16777216),
       "Final assembly number: at most 16777215 (three bytes), not 16777216"},
      {"damping 0", CheckDamping(0), nullptr},
      {"damping 2.5 s", CheckDamping(2.5), nullptr},
      {"negative damping", CheckDamping(-1), "Damping: must not be negative (-1 s)"},
      {"damping not a number", CheckDamping(std::nan("")), "Damping: must be a finite number of s"},
      {"damping beyond a single", CheckDamping(1e39), "Damping: must be a finite number of s"},
      {"a range", CheckRangeValues(100, 0), nullptr},
      {"a reversed range", CheckRangeValues(0, 100), nullptr},
      {"no span", CheckRangeValues(100, 100),
       "Upper range value: must differ from the lower range value (both 100): the span would be 0"},
      {"a span below the single's precision", CheckRangeValues(100.000001, 100),
       "Upper range value: must differ from the lower range value (both 100): the span would be 0"},
      {"an infinite upper value", CheckRangeValues(std::numeric_limits<double>::infinity(), 0),
       "Upper range value: must be a finite number"},
      {"a lower value not a number", CheckRangeValues(100, std::nan("")),
       "Lower range value: must be a finite number"},
      {"fixed at 4 mA", CheckFixedCurrent(4), nullptr},
      {"leaving fixed current mode", CheckFixedCurrent(0), nullptr},
      {"a negative current", CheckFixedCurrent(-4), "Fixed current: must not be negative (-4 mA)"},
      {"an infinite current", CheckFixedCurrent(-std::numeric_limits<double>::infinity()),
       "Fixed current: must be a finite number of mA"},
  });
}

// The first argument names the field in the refusal, the second is the unit to write, and the
// third is the PV's present unit. A unit passes when it measures the same quantity as the PV, and
// an unknown unit code is refused. A PV unit that measures no quantity of its own, or one that is
// unknown, lets any known unit pass.
TEST(WriteChecks, AUnitThatMeasuresWhatThePvMeasures) {
  ExpectCases({
      {"bar for a kPa PV", CheckUnitForPv("PV units", 7, 12), nullptr},
      {"kelvin for a degC PV", CheckUnitForPv("PV units", 35, 32), nullptr},
      {"the same unit", CheckUnitForPv("PV units", 12, 12), nullptr},
      {"degC for a kPa PV", CheckUnitForPv("PV units", 32, 12),
       "PV units: \xE2\x84\x83 (unit 32) measures temperature, but the PV measures pressure "
       "(now KPa (unit 12))"},
      {"percent for a flow PV", CheckUnitForPv("Range values unit", 57, 19),
       "Range values unit: % (unit 57) measures no quantity of its own, but the PV measures "
       "volumetric flow (now CuMtr_hr (unit 19))"},
      {"kg/h, which the list lacks, for a mass flow PV", CheckUnitForPv("PV units", 75, 74),
       nullptr},
      {"a code the table lacks", CheckUnitForPv("PV units", 9, 12),
       "PV units: the unit table has no unit code 9"},
      {"a PV in percent takes any known unit", CheckUnitForPv("PV units", 45, 57), nullptr},
      {"a PV whose unit is unknown", CheckUnitForPv("PV units", 7, 250), nullptr},
  });
}

}  // namespace
}  // namespace kv::hart
