/*
 * Checks the calculator. ParseCalculatorInput turns typed hex groups into a 32-bit pattern or an
 * error, and CalculatorValueText turns a pattern into the text shown. The value text is compared
 * only for rows that parse without error, and CalculatorMessage gives the operator text for each
 * error.
 */
#include "codec/ieee754_calculator.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Fewer than four groups leave the low bytes zero, so "41" reads as 0x41000000, which is 8. A
// fifth group plays no part in the value, but its characters are still checked. Every NaN pattern,
// signalling or quiet and of either sign, shows as NAN. The shown texts are at most ten characters
// long, as in "1.10000002".
TEST(Calculator, ShowsTheValueOrRefusesTheText) {
  const struct {
    const char* text;
    CalculatorError error;
    // For refused rows the shown text is null and is never read.
    const char* shown;  // only when there is no error
  } cases[] = {
      {"41 20 00 00", CalculatorError::None, "10"},
      {"3F 80 00 00", CalculatorError::None, "1"},
      {"3F 8C CC CD", CalculatorError::None, "1.10000002"},
      {"C2 C8 00 00", CalculatorError::None, "-100"},
      {"40 49 0F DB", CalculatorError::None, "3.14159274"},
      {"41 20", CalculatorError::None, "10"},
      {"41", CalculatorError::None, "8"},
      {"41 20 00 00 11", CalculatorError::None, "10"},
      {"7F 80 00 00", CalculatorError::None, "INF"},
      {"FF 80 00 00", CalculatorError::None, "-INF"},
      {"7F C0 00 00", CalculatorError::None, "NAN"},
      {"7F A0 00 00", CalculatorError::None, "NAN"},  // signalling NaN
      {"7F 80 00 01", CalculatorError::None, "NAN"},  // signalling NaN
      {"FF A0 00 00", CalculatorError::None, "NAN"},  // signalling NaN, sign set
      {"00 00 00 01", CalculatorError::None, "1.40129846"},
      {"00 00 00 00", CalculatorError::None, "0"},
      {"80 00 00 00", CalculatorError::None, "0"},
      {"7F 7F FF FF", CalculatorError::None, "3.40282346"},
      {"41200000", CalculatorError::NoSpaces, nullptr},
      {"41-20-00-00", CalculatorError::NoSpaces, nullptr},
      {"41 20 00 0000", CalculatorError::NoSpaces, nullptr},
      {"3f 80 00 00", CalculatorError::IllegalCharacters, nullptr},
      {"4G 20 00 00", CalculatorError::IllegalCharacters, nullptr},
      {"-1 20 00 00", CalculatorError::IllegalCharacters, nullptr},
      {"1- 20 00 00", CalculatorError::IllegalCharacters, nullptr},
      {"41 20 00 00 1G", CalculatorError::IllegalCharacters, nullptr},  // fifth group still checked
      {"41 20 00 00 ", CalculatorError::IllegalCharacters, nullptr},
      {"41 20 0", CalculatorError::IllegalCharacters, nullptr},
      {"4", CalculatorError::IllegalCharacters, nullptr},
      {"", CalculatorError::IllegalCharacters, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CalculatorInput input = ParseCalculatorInput(c.text);
    EXPECT_EQ(input.error, c.error);
    if (c.error == CalculatorError::None) {
      EXPECT_EQ(CalculatorValueText(input.bits), c.shown);
    }
  }
}

TEST(Calculator, ReadsTheFirstGroupAsTheMostSignificantByte) {
  // The groups fill the pattern from the top byte down. "12 34" gives 0x12340000, and a fifth
  // group does not move the first four.
  EXPECT_EQ(ParseCalculatorInput("12 34 56 78").bits, 0x12345678u);
  EXPECT_EQ(ParseCalculatorInput("12 34").bits, 0x12340000u);
  EXPECT_EQ(ParseCalculatorInput("12 34 56 78 9A").bits, 0x12345678u);
}

TEST(Calculator, UsesTheGivenDecimalSeparator) {
  // The separator replaces only the point. 0x3FC00000 is 1.5 and shows as "1,5".
  EXPECT_EQ(CalculatorValueText(0x3F8CCCCD, ','), "1,10000002");
  EXPECT_EQ(CalculatorValueText(0x3FC00000, ','), "1,5");
}

TEST(CalculatorMessage, GivesTheOperatorTexts) {
  EXPECT_STREQ(CalculatorMessage(CalculatorError::NoSpaces), "input data without spaces");
  EXPECT_STREQ(CalculatorMessage(CalculatorError::IllegalCharacters),
               "there are illegal characters, please re-enter!");
  EXPECT_STREQ(CalculatorMessage(CalculatorError::None), "");
}

}  // namespace
}  // namespace kv
