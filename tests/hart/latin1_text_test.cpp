// The long tag's Latin-1 text against the program's UTF-8.
#include "hart/latin1_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Hex;

// Latin-1 bytes are code points of the same value: ASCII passes through, and each byte from 0x80
// to 0xFF becomes two UTF-8 bytes, the lead changing from C2 to C3 between 0xBF and 0xC0.
TEST(Latin1Text, EveryByteIsItsOwnCharacter) {
  const struct {
    std::string latin1;
    const char* utf8;
  } cases[] = {
      {"FT-4711", "FT-4711"},
      {Bytes({0x44, 0xFC, 0x73, 0x65}), "D\xC3\xBCse"},
      {Bytes({0x80, 0xA0, 0xBF, 0xC0, 0xFF}), "\xC2\x80\xC2\xA0\xC2\xBF\xC3\x80\xC3\xBF"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Latin1ToUtf8(c.latin1), c.utf8) << Hex(c.latin1);
}

// The result is always exactly size bytes, NUL-padded or cut; a whole character beyond Latin-1
// becomes one '?', but a broken sequence gives one '?' per leftover piece, so "A\xE2\x84" in 3
// bytes is A, '?', '?'.
TEST(Latin1Text, Utf8IsWrittenIntoAFieldOfFixedSize) {
  const struct {
    const char* name;
    std::string utf8;
    std::size_t size;
    std::string latin1;
  } cases[] = {
      {"padded with NULs", "D\xC3\xBCse", 6, Bytes({0x44, 0xFC, 0x73, 0x65, 0x00, 0x00})},
      {"cut", "ABCDEF", 4, "ABCD"},
      {"beyond Latin-1", "\xE2\x84\x83\xC3\xBF", 2, Bytes({0x3F, 0xFF})},
      {"four-byte character", "\xF0\x9F\x98\x80X", 2, "?X"},
      {"a lone continuation byte", "\x80X", 2, "?X"},
      {"a lead byte without its continuation", "\xC3X", 2, "?X"},
      {"a sequence cut at the end", "A\xE2\x84", 3, Bytes({0x41, 0x3F, 0x3F})},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(Utf8ToLatin1(c.utf8, c.size)), Hex(c.latin1)) << c.name;
}

// Any mix of NULs and blanks at the end goes while inner ones stay, and a field of padding alone
// gives empty text.
TEST(Latin1Text, PaddingIsTrailingNulsAndBlanks) {
  const struct {
    std::string field;
    std::string text;
  } cases[] = {
      {std::string("TAG\0\0\0", 6), "TAG"},
      {"TAG   ", "TAG"},
      {std::string("A B \0 \0", 7), "A B"},
      {std::string("\0A\0", 3), std::string("\0A", 2)},  // only trailing padding goes
      {std::string("  \0", 3), ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutPadding(c.field), c.text) << Hex(c.field);
}

// A stray or unfinished byte becomes U+FFFD for that one byte and decoding resumes after it,
// whereas a full-length overlong or surrogate sequence is replaced whole, with all three of its
// bytes.
TEST(Latin1Text, Utf8TextCharacterByCharacter) {
  const struct {
    const char* name;
    std::string utf8;
    std::vector<char32_t> codePoints;
    std::vector<std::size_t> sizes;  // the bytes of each
  } cases[] = {
      {"ASCII", "Ab", {U'A', U'b'}, {1, 1}},
      {"two, three and four bytes",
       "\xC3\xBC\xE2\x84\x83\xF0\x9F\x98\x80",
       {0xFC, 0x2103, 0x1F600},
       {2, 3, 4}},
      {"a lone continuation byte", "\x80X", {0xFFFD, U'X'}, {1, 1}},
      {"a lead byte without its continuation", "\xC3X", {0xFFFD, U'X'}, {1, 1}},
      {"an overlong sequence, whole", "\xE0\x80\x80", {0xFFFD}, {3}},
      {"a surrogate", "\xED\xA0\x80", {0xFFFD}, {3}},
      {"nothing", "", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Utf8Character> got = Utf8Characters(c.utf8);
    // Asserted first because the loop below indexes the expected vectors by the count that came
    // back.
    ASSERT_EQ(got.size(), c.codePoints.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].codePoint, c.codePoints[i]) << i;
      EXPECT_EQ(got[i].bytes.size(), c.sizes[i]) << i;
    }
  }
}

}  // namespace
}  // namespace kv::hart
