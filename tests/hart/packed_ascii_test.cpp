// Packed ASCII both ways; the packed bytes are written out by hand, not made by the encoder.
#include "hart/packed_ascii.h"

#include <gtest/gtest.h>

#include <string>

#include "bytes.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Hex;

// The 6-bit values 0..63 in order, four to every 3 bytes, and the characters they stand for.
const std::string kWholeSetPacked =
    Bytes({0x00, 0x10, 0x83, 0x10, 0x51, 0x87, 0x20, 0x92, 0x8B, 0x30, 0xD3, 0x8F,
           0x41, 0x14, 0x93, 0x51, 0x55, 0x97, 0x61, 0x96, 0x9B, 0x71, 0xD7, 0x9F,
           0x82, 0x18, 0xA3, 0x92, 0x59, 0xA7, 0xA2, 0x9A, 0xAB, 0xB2, 0xDB, 0xAF,
           0xC3, 0x1C, 0xB3, 0xD3, 0x5D, 0xB7, 0xE3, 0x9E, 0xBB, 0xF3, 0xDF, 0xBF});
// Character i has 6-bit value i, which is the low six bits of its ASCII code: '@' through '_' take
// 0 to 31 and blank through '?' take 32 to 63.
const std::string kWholeSet = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?";

TEST(PackedAscii, TheWhole64CharacterSetBothWays) {
  ASSERT_EQ(kWholeSet.size(), 64u);
  EXPECT_EQ(UnpackAscii(kWholeSetPacked), kWholeSet);
  // 48 bytes is exactly 16 groups of 3, room for all 64 characters with no padding.
  EXPECT_EQ(Hex(PackAscii(kWholeSet, 48)), Hex(kWholeSetPacked));
}

// Each 3 bytes yield 4 characters; bytes short of a whole group are dropped, and blanks inside a
// group stay in the text.
TEST(PackedAscii, UnpackTakesWholeGroupsOnly) {
  const struct {
    const char* name;
    std::string packed;
    const char* text;
  } cases[] = {
      {"nothing", "", ""},
      {"a part group alone", Bytes({0x41, 0x4B}), ""},
      {"tag with blanks kept", Bytes({0x41, 0x4B, 0x71, 0xC3, 0x18, 0x20}), "PT-101  "},
      {"a part group after a whole one", Bytes({0x04, 0x28, 0x20, 0xFF}), "AB  "},
  };
  for (const auto& c : cases) EXPECT_EQ(UnpackAscii(c.packed), c.text) << c.name;
}

// Lower-case letters fold to upper case; every other character outside the set, control character
// or not, becomes '?'.
TEST(PackedAscii, CharactersOutsideTheSetAreMapped) {
  const struct {
    const char* name;
    std::string text;
    const char* inSet;
  } cases[] = {
      {"lower case becomes upper case", "pt-101a", "PT-101A"},
      {"the set itself is kept", kWholeSet, kWholeSet.c_str()},
      {"ASCII outside the set", "`{|}~\x7F", "??????"},
      {"control characters", std::string("\t\n\0", 3), "???"},
      // One '?' for each character, however many bytes its UTF-8 takes.
      {"UTF-8", "D\xC3\xBCse \xE2\x84\x83 \xF0\x9F\x98\x80", "D?SE ? ?"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToPackedAsciiSet(c.text), c.inSet) << c.name;
}

// The field holds 4 characters per 3 bytes, so 6 bytes take 8 characters and 3 bytes take 4, with
// blanks filling the rest; a size that is not a multiple of 3 is cut down to whole groups, so 5
// bytes give 3 and 2 give none.
TEST(PackedAscii, PackFillsTheFieldPaddedWithBlanksOrCut) {
  const struct {
    const char* name;
    std::string text;
    std::size_t bytes;
    std::string packed;
  } cases[] = {
      {"padded with blanks", "ab", 3, Bytes({0x04, 0x28, 0x20})},
      {"tag", "pt-101", 6, Bytes({0x41, 0x4B, 0x71, 0xC3, 0x18, 0x20})},
      {"cut after eight characters", "ABCDEFGHIJ", 6, Bytes({0x04, 0x20, 0xC4, 0x14, 0x61, 0xC8})},
      {"mapped before packing", "a~c\xC3\xA9", 3, Bytes({0x07, 0xF0, 0xFF})},
      {"rounded down to whole groups", "AB", 5, Bytes({0x04, 0x28, 0x20})},
      {"no room", "AB", 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(PackAscii(c.text, c.bytes)), Hex(c.packed)) << c.name;
}

}  // namespace
}  // namespace kv::hart
