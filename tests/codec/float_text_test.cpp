/*
 * Checks three text helpers for floating values. FloatText writes a double in a general format
 * with fifteen significant digits and takes an optional decimal separator. ShortestText writes a
 * float in the fewest digits that read back as the same single. CutText shortens a text already
 * written by a count of characters. One case table drives both FloatText tests, so each entry is
 * checked once with '.' and once with ','.
 */
#include "codec/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kv {
namespace {

// One expected rendering, matched by comparing texts only, because some values in the table are
// NaNs.
struct FloatCase {
  double value;
  const char* text;  // with '.' as the decimal separator
};

const FloatCase kFloatCases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {-std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {std::numeric_limits<double>::infinity(), "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF"},
    {123.4, "123.4"},
    {-123.4, "-123.4"},
    {0.1, "0.1"},
    {0.00123, "0.00123"},
    {0.001, "0.001"},
    {0.0001, "0.0001"},  // smallest plain exponent
    {0.00001, "1E-5"},
    {1.5E-5, "1.5E-5"},
    {-1.5E-5, "-1.5E-5"},
    {1000, "1000"},
    {-100, "-100"},
    {12345.678, "12345.678"},
    {1E14, "100000000000000"},
    {123456789012345.0, "123456789012345"},  // fifteen digits, still plain
    {1E15, "1E15"},
    {1234567890123456.0, "1.23456789012346E15"},
    {999999999999999.9, "1E15"},  // rounding carries into a new leading digit
    {1E20, "1E20"},
    {9223372036854775807.0, "9.22337203685478E18"},
    {1.40129846432482E-45, "1.40129846432482E-45"},
    {static_cast<double>(std::numeric_limits<float>::denorm_min()), "1.40129846432482E-45"},
    {static_cast<double>(1.1f), "1.10000002384186"},
    {1.0 / 3.0, "0.333333333333333"},
    {2.0 / 3.0, "0.666666666666667"},
    {-2.0 / 3.0, "-0.666666666666667"},
    {std::numeric_limits<double>::max(), "1.79769313486232E308"},
    {1E100, "1E100"},
    {-1E-100, "-1E-100"},
};

TEST(FloatText, GeneralFormatWithFifteenSignificantDigits) {
  for (const auto& c : kFloatCases) EXPECT_EQ(FloatText(c.value), c.text) << c.text;
}

TEST(FloatText, UsesTheGivenDecimalSeparator) {
  for (const auto& c : kFloatCases) {
    // The expected text swaps every '.' for ','. Exponent texts keep their E and their minus, so
    // -1.5E-5 becomes -1,5E-5 and "INF" stays as it is.
    std::string expected = c.text;
    for (char& ch : expected) {
      if (ch == '.') ch = ',';
    }
    EXPECT_EQ(FloatText(c.value, ','), expected) << c.text;
  }
}

// Unlike FloatText, ShortestText keeps the sign of a negative zero ("-0"). It writes exponents in
// lower case with a sign and at least two digits, as in "1e+20" and "1e-45".
TEST(ShortestText, ReadsBackAsTheSameSingle) {
  const struct {
    float value;
    char separator;
    const char* text;
  } cases[] = {
      {123.456f, '.', "123.456"},
      {123.456f, ',', "123,456"},
      {1.1f, '.', "1.1"},
      {-2.5f, ',', "-2,5"},
      {10.0f, '.', "10"},
      {1E20f, '.', "1e+20"},
      {std::numeric_limits<float>::denorm_min(), '.', "1e-45"},
      {std::numeric_limits<float>::max(), '.', "3.4028235e+38"},
      {0.0f, '.', "0"},
      {-0.0f, '.', "-0"},
      {std::numeric_limits<float>::quiet_NaN(), '.', "NAN"},
      {std::numeric_limits<float>::infinity(), ',', "INF"},
      {-std::numeric_limits<float>::infinity(), '.', "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortestText(c.value, c.separator), c.text) << c.text;
}

// CutText counts characters, not digits, and never rounds. The first nine characters of
// "3.14159274101257" are "3.1415927", and the dropped 4 changes nothing. A text shorter than the
// limit, or an empty one, comes back whole, and a limit of zero gives an empty text.
TEST(CutText, KeepsTheFirstCharactersWithoutRounding) {
  EXPECT_EQ(CutText("1.10000002384186", 10), "1.10000002");
  EXPECT_EQ(CutText("3.14159274101257", 9), "3.1415927");
  EXPECT_EQ(CutText("1.40129846432482E-45", 10), "1.40129846");
  EXPECT_EQ(CutText("-INF", 10), "-INF");
  EXPECT_EQ(CutText("", 10), "");
  EXPECT_EQ(CutText("123", 0), "");
}

}  // namespace
}  // namespace kv
