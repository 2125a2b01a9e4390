/*
 * Checks ParseInteger and the message shown when it refuses a text. ParseInteger takes one
 * optional sign followed by decimal digits whose value fits a signed 32-bit integer, and refuses
 * anything else.
 */
#include "codec/integer_text.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Leading zeros do not count toward the range, so twenty-one characters can still give 2147483647.
// 4294967296 is refused rather than wrapped. Blanks at either end, two signs, hex prefixes,
// letters and fractions are all refused.
TEST(ParseInteger, AcceptsAnOptionalSignAndDecimalDigitsWithin32Bits) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"007", 7},
      {"255", 255},
      {"-45", -45},
      {"+5", 5},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"000000000002147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967296", std::nullopt},  // would wrap to 0
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"+-5", std::nullopt},
      {"0x10", std::nullopt},
      {"1A", std::nullopt},
      {"1.0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseInteger, RefusesAnEmbeddedZeroByte) {
  // The explicit length of 3 keeps the zero byte inside the view, so the parser sees all three
  // characters rather than stopping at "1".
  EXPECT_EQ(ParseInteger(std::string_view("1\0"
                                          "2",
                                          3)),
            std::nullopt);
}

TEST(InvalidIntegerMessage, QuotesTheOffendingText) {
  EXPECT_EQ(InvalidIntegerMessage("x"), "'x' is not a valid integer value");
  // An empty text is quoted as well, which gives two bare quotes.
  EXPECT_EQ(InvalidIntegerMessage(""), "'' is not a valid integer value");
  EXPECT_EQ(InvalidIntegerMessage("1x"), "'1x' is not a valid integer value");
}

}  // namespace
}  // namespace kv
