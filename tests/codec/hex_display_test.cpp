/*
 * Checks the byte display. ByteToHex turns one value into two upper-case hex digits.
 * BytesToHexText writes those digits with a blank after every byte, in the form that
 * HexTextToBytes reads back.
 */
#include "codec/hex_display.h"

#include <gtest/gtest.h>

#include "codec/hex_text_parser.h"

namespace kv {
namespace {

TEST(ByteToHex, GivesTwoUpperCaseDigitsHighNibbleFirst) {
  // Values above 255 do not fit in two digits, and each of them shows as a single '.'.
  const struct {
    unsigned value;
    const char* text;
  } cases[] = {{0, "00"},   {10, "0A"}, {0x1B, "1B"},  {0xA0, "A0"},      {0xFE, "FE"},
               {255, "FF"}, {256, "."}, {0x1000, "."}, {0xFFFFFFFFu, "."}};
  for (const auto& c : cases) EXPECT_EQ(ByteToHex(c.value), c.text) << c.value;
}

TEST(BytesToHexText, WritesEveryByteFollowedByOneBlank) {
  EXPECT_EQ(BytesToHexText(""), "");
  EXPECT_EQ(BytesToHexText(std::string("\x00\x0A\xFF", 3)), "00 0A FF ");
  EXPECT_EQ(BytesToHexText("QQ"), "51 51 ");
}

// Every byte value goes through the display form and the operator's hex parser unchanged.
TEST(BytesToHexText, EveryByteReadsBackThroughTheHexParser) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string text = BytesToHexText(all);
  // Three characters per byte: two digits and the closing blank. So 256 bytes give 768 characters.
  ASSERT_EQ(text.size(), 3 * all.size());
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(text.substr(3 * b, 3), ByteToHex(static_cast<unsigned>(b)) + " ") << b;
  }
  const HexTextResult back = HexTextToBytes(text, all.size());
  EXPECT_EQ(back.error, HexTextError::None);
  EXPECT_EQ(back.bytes, all);
}

}  // namespace
}  // namespace kv
