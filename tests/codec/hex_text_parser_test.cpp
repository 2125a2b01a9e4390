/*
 * Checks HexTextToBytes, which reads blank-separated groups of two upper-case hex digits into
 * bytes up to a cap. It also checks HexTextMessage, which gives the operator text for each kind of
 * refusal. The table fixes the order of the checks: a separator fault is reported before a digit
 * fault, and nothing past the capped byte count is read.
 */
#include "codec/hex_text_parser.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// n groups "00 01 02 ..." joined by blanks, without a closing blank.
std::string Groups(int n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += ' ';
    // i / 16 gives the high digit and i % 16 the low one, so group 15 reads "0F" and group 16
    // reads "10". The tests keep n below 256.
    text += kDigits[i / 16];
    text += kDigits[i % 16];
  }
  return text;
}

// The bytes 0, 1, ..., n-1 that Groups(n) stands for. Sequence(14) is what a cap of 14 keeps from
// Groups(15).
std::string Sequence(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// A lone digit at the end is dropped without error. A text of one character or none is refused as
// NoSpace. A cap of 0 also gives NoSpace, even for a valid group. Once the cap is reached,
// whatever follows, bad digits included, is not examined.
TEST(HexTextToBytes, ParsesGroupsAndRefusesWithTheRightMessage) {
  const struct {
    const char* name;
    std::string text;
    std::size_t cap;
    HexTextError error;
    std::string bytes;
  } cases[] = {
      {"two groups", "0A 1B", 14, HexTextError::None, "\x0A\x1B"},
      {"closing blank", "0A 1B ", 14, HexTextError::None, "\x0A\x1B"},
      {"every digit", "01 23 45 67 89 AB CD EF", 14, HexTextError::None,
       "\x01\x23\x45\x67\x89\xAB\xCD\xEF"},
      {"zero bytes kept", "00 01 00", 14, HexTextError::None, std::string("\x00\x01\x00", 3)},
      {"one group", "FF", 14, HexTextError::None, "\xFF"},
      {"lone last digit ignored", "01 02 0", 14, HexTextError::None, "\x01\x02"},
      {"rest after cap not examined", "01 02x0g", 2, HexTextError::None, "\x01\x02"},
      {"lower case", "0a", 14, HexTextError::BadDigit, ""},
      {"lower case later", "0A 1b", 14, HexTextError::BadDigit, ""},
      {"letter past F", "G0", 14, HexTextError::BadDigit, ""},
      {"sign", "00 -1", 14, HexTextError::BadDigit, ""},
      {"control character", "0\t", 14, HexTextError::BadDigit, ""},
      {"blank as low digit", "0  01", 14, HexTextError::BadDigit, ""},
      {"comma separator", "01,02", 14, HexTextError::NoSpace, ""},
      {"digit in separator place", "0102 03", 14, HexTextError::NoSpace, ""},
      {"misaligned blanks", "0 1 02", 14, HexTextError::NoSpace, ""},
      {"separator checked before digits", "0a,01", 14, HexTextError::NoSpace, ""},
      {"empty", "", 14, HexTextError::NoSpace, ""},
      {"one character", "0", 14, HexTextError::NoSpace, ""},
      {"fifteen groups, cap 14", Groups(15), 14, HexTextError::None, Sequence(14)},
      {"fifteen groups, cap 15", Groups(15), 15, HexTextError::None, Sequence(15)},
      {"sixteen groups, cap 15", Groups(16), 15, HexTextError::None, Sequence(15)},
      {"cap 0", "01", 0, HexTextError::NoSpace, ""},
  };
  for (const auto& c : cases) {
    // The trace tags each failure with the case name, because the two expectations per row would
    // not say on their own which row failed.
    SCOPED_TRACE(c.name);
    const HexTextResult result = HexTextToBytes(c.text, c.cap);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.bytes, c.bytes);
  }
}

TEST(HexTextMessage, GivesTheOperatorTexts) {
  EXPECT_STREQ(HexTextMessage(HexTextError::NoSpace), "NO SPACK");
  EXPECT_STREQ(HexTextMessage(HexTextError::BadDigit), "Data eeore!");
  EXPECT_STREQ(HexTextMessage(HexTextError::None), "");
}

}  // namespace
}  // namespace kv
