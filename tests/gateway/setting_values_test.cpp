// The texts of coefficients and of read command bytes.
#include "gateway/setting_values.h"

#include <gtest/gtest.h>

namespace kv::gw {
namespace {

// Accepted are digits with at most one '.', an optional leading '-' and spaces around them, five
// characters in all as the cases show. Rejected are empty or blank text, six characters,
// exponents, '+', hex, inf and nan, a sign or point with no digit, and inner spaces.
TEST(CoefficientValue, PlainDecimalsOfAtMostFiveCharacters) {
  const struct {
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"1.000", 1.0}, {"-2.5", -2.5}, {"12345", 12345.0}, {" 1234", 1234.0}, {"2.5  ", 2.5},
      {"0", 0.0},     {"-.5", -0.5},  {"1.", 1.0},        {"", {}},          {"     ", {}},
      {"123456", {}}, {"1e3", {}},    {"+1", {}},         {"inf", {}},       {"nan", {}},
      {"1-2", {}},    {"..", {}},     {"-", {}},          {"1 2", {}},       {"0x1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(CoefficientValue(c.text), c.value);
  }
}

// Bytes are written as two uppercase hex digits joined by single spaces. Reading back accepts only
// that shape, so a missing digit, a doubled space, no separator, a leading or trailing space or a
// non-hex letter each give nullopt.
TEST(CommandBytes, HexTextBothWays) {
  const std::string bytes("\x01\x03\x00\xFF", 4);
  EXPECT_EQ(CommandBytesText(bytes), "01 03 00 FF");
  EXPECT_EQ(CommandBytesText(""), "");
  EXPECT_EQ(CommandBytesFromText("01 03 00 FF"), bytes);
  EXPECT_EQ(CommandBytesFromText(""), "");
  for (const char* text : {"01 03 00 ", "01 3 00", "0103", "01  03", "01 0g", "01 0G", "1", " 01",
                           "01,03", "01 03 0"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(CommandBytesFromText(text), std::nullopt);
  }
  // No cap here: the count is the value's to judge.
  EXPECT_EQ(CommandBytesFromText(CommandBytesText(std::string(20, '\x7F')))->size(), 20u);
}

}  // namespace
}  // namespace kv::gw
