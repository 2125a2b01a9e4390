#include "codec/ieee754_single.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <limits>
#include <string>

#include "codec/float_text.h"
#include "support/hex_bytes.h"

namespace kv {
namespace {

using test::FromHex;
using test::Hex;

// The pattern as one number, read from the hex text without the code under test.
std::uint32_t PatternOf(const char* hex) {
  std::string digits;
  for (const char* c = hex; *c; ++c)
    if (*c != ' ') digits += *c;
  return static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

// `decoded` is the pattern of the float that comes out: the wire pattern itself, but for a
// signalling NaN the same NaN made quiet (top fraction bit set, sign and payload kept).
// `shown` is the general-format text of the value widened to double, as the window shows it.
TEST(Ieee754Single, DecodesWireBytesAndQuietsSignallingNaNs) {
  const struct {
    const char* wire;
    std::uint32_t decoded;
    const char* shown;
  } cases[] = {
      {"00 00 00 00", 0x00000000, "0"},
      {"80 00 00 00", 0x80000000, "0"},                     // negative zero keeps its sign
      {"00 00 00 01", 0x00000001, "1.40129846432482E-45"},  // smallest denormal
      {"3F 8C CC CD", 0x3F8CCCCD, "1.10000002384186"},
      {"42 F6 E9 79", 0x42F6E979, "123.456001281738"},
      {"3F 80 00 00", 0x3F800000, "1"},
      {"C0 20 00 00", 0xC0200000, "-2.5"},
      {"C2 C8 00 00", 0xC2C80000, "-100"},
      {"7F 7F FF FF", 0x7F7FFFFF, "3.40282346638529E38"},
      {"7F 80 00 00", 0x7F800000, "INF"},
      {"FF 80 00 00", 0xFF800000, "-INF"},
      {"7F C0 00 00", 0x7FC00000, "NAN"},  // quiet NaN: as it came
      {"7F A0 00 00", 0x7FE00000, "NAN"},  // signalling: HART's "not used"
      {"FF 80 00 01", 0xFFC00001, "NAN"},  // signalling, negative, lowest payload bit
      {"7F 80 00 01", 0x7FC00001, "NAN"},  // signalling
      {"FF A0 00 00", 0xFFE00000, "NAN"},  // signalling, negative
      {"FF BF FF FF", 0xFFFFFFFF, "NAN"},  // signalling, every other fraction bit set
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    const std::string wire = FromHex(c.wire);
    const float fromBits = SingleFromBits(PatternOf(c.wire));
    const float fromBytes = SingleAt("ab" + wire + "cd", 2);  // read where it stands
    EXPECT_EQ(std::bit_cast<std::uint32_t>(fromBits), c.decoded);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(fromBytes), c.decoded);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(SingleAt(wire)), c.decoded);
    EXPECT_EQ(FloatText(fromBytes), c.shown);
  }
}

TEST(Ieee754Single, EncodesMostSignificantByteFirst) {
  const struct {
    float value;
    const char* wire;
  } cases[] = {
      {0.0f, "00 00 00 00"},
      {-0.0f, "80 00 00 00"},
      {10.0f, "41 20 00 00"},
      {1.1f, "3F 8C CC CD"},
      {123.456f, "42 F6 E9 79"},
      {-100.0f, "C2 C8 00 00"},
      {std::bit_cast<float>(0x00000001u), "00 00 00 01"},
      {-std::numeric_limits<float>::infinity(), "FF 80 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    EXPECT_EQ(Hex(SingleBytes(c.value)), Hex(FromHex(c.wire)));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(SingleAt(SingleBytes(c.value))),
              std::bit_cast<std::uint32_t>(c.value));
  }
}

}  // namespace
}  // namespace kv
