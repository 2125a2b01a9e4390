/*
 * Checks the builders of HART request frames against hand-made byte strings. Command 0 is built as
 * a short frame at a polling address, and command 3 and other commands as long frames addressed
 * from a HartIdentity; a manual frame wraps typed body bytes. In every builder the preamble
 * setting n yields n + 1 preamble bytes, and the frame ends with Checksum, the XOR of every byte
 * after the preambles. In the addressed frames a primary master sets the top bit of the first
 * address byte. Frames are compared through Hex so a failure prints readable bytes, and the last
 * test fixes which preamble settings fit the frame buffer.
 */
#include "hart/hart_frames.h"

#include <gtest/gtest.h>

#include <climits>

#include "bytes.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Hex;
using test::Preambles;

struct Command0Case {
  int n;
  bool primaryMaster;
  std::string expected;
};

TEST(HartFrames, Command0ShortFrameAtPollingAddressZero) {
  // n = 6 gives seven preambles and n = 0 one; the checksum over 02 80 00 00 is 0x02 ^ 0x80 = 0x82
  // for a primary master, and 0x02 once the 0x80 bit is absent.
  const Command0Case cases[] = {
      {6, true, Preambles(7) + Bytes({0x02, 0x80, 0x00, 0x00, 0x82})},
      {6, false, Preambles(7) + Bytes({0x02, 0x00, 0x00, 0x00, 0x02})},
      {0, true, Bytes({0xFF, 0x02, 0x80, 0x00, 0x00, 0x82})},
      {0, false, Bytes({0xFF, 0x02, 0x00, 0x00, 0x00, 0x02})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " primary=" << c.primaryMaster);
    EXPECT_EQ(Hex(Command0Frame(c.n, c.primaryMaster)), Hex(c.expected));
  }
}

// An instrument in multidrop answers command 0 only at its own polling address.
TEST(HartFrames, Command0AtAnotherPollingAddress) {
  // Polling address 3 joins the master bit: 0x80 | 0x03 = 0x83, checksum 0x02 ^ 0x83 = 0x81; for
  // 63 the byte is 0x3F and the checksum 0x02 ^ 0x3F = 0x3D.
  EXPECT_EQ(Hex(Command0Frame(0, true, 3)), Hex(Bytes({0xFF, 0x02, 0x83, 0x00, 0x00, 0x81})));
  EXPECT_EQ(Hex(Command0Frame(0, false, 63)), Hex(Bytes({0xFF, 0x02, 0x3F, 0x00, 0x00, 0x3D})));
  // An address past 63 would set the burst bit: only its six bits are sent.
  EXPECT_EQ(Hex(Command0Frame(0, false, 0x43)), Hex(Bytes({0xFF, 0x02, 0x03, 0x00, 0x00, 0x01})));
}

struct Command3Case {
  const char* name;
  HartIdentity identity;
  bool primaryMaster;
  std::string expected;
};

TEST(HartFrames, Command3LongFrameFromIdentity) {
  // Its first byte 0x26 becomes the first address byte, 0xA6 with the primary bit; the 5 never
  // appears in the frame, whose seven preambles come from n = 6.
  const HartIdentity learned{0x26, 0x06, 5, {0x01, 0x02, 0x03}};
  // Only the low six bits of the manufacturer id belong in the address.
  const HartIdentity wideId{0x51, 0x9A, 5, {0x12, 0x34, 0x56}};
  // Primary checksum: 0x82 ^ 0xA6 ^ 0x06 ^ 0x01 ^ 0x02 ^ 0x03 ^ 0x03 ^ 0x00 = 0x21. The secondary
  // frame differs only by the 0x80 bit of one byte, so its checksum is 0xA1. For the wide id, 0x51
  // keeps its low six bits, 0x11, and becomes 0x91 with the primary bit. A default identity sends
  // zero address bytes.
  const Command3Case cases[] = {
      {"primary", learned, true,
       Preambles(7) + Bytes({0x82, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x03, 0x00, 0x21})},
      {"secondary", learned, false,
       Preambles(7) + Bytes({0x82, 0x26, 0x06, 0x01, 0x02, 0x03, 0x03, 0x00, 0xA1})},
      {"wide id primary", wideId, true,
       Preambles(7) + Bytes({0x82, 0x91, 0x9A, 0x12, 0x34, 0x56, 0x03, 0x00, 0xFA})},
      {"wide id secondary", wideId, false,
       Preambles(7) + Bytes({0x82, 0x11, 0x9A, 0x12, 0x34, 0x56, 0x03, 0x00, 0x7A})},
      {"no identity yet primary", HartIdentity{}, true,
       Preambles(7) + Bytes({0x82, 0x80, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01})},
      {"no identity yet secondary", HartIdentity{}, false,
       Preambles(7) + Bytes({0x82, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x81})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(Command3Frame(6, c.primaryMaster, c.identity)), Hex(c.expected));
  }
}

struct LongCommandCase {
  const char* name;
  int n;
  bool primaryMaster;
  HartIdentity identity;
  std::uint8_t command;
  std::string data;
  std::string expected;
};

TEST(HartFrames, LongCommandFrameCarriesTheCommandAndItsRequestData) {
  const HartIdentity learned{0x26, 0x06, 5, {0x01, 0x02, 0x03}};
  const HartIdentity wideId{0x51, 0x9A, 5, {0x12, 0x34, 0x56}};
  // The byte after the command equals the data length (4 for four codes, 0 for no data), and the
  // data sits between it and the checksum; n = 1 gives two preambles.
  const LongCommandCase cases[] = {
      {"command 9, four device variable codes", 6, true, learned, 9,
       Bytes({0x00, 0x01, 0x02, 0x03}),
       Preambles(7) +
           Bytes({0x82, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x09, 0x04, 0x00, 0x01, 0x02, 0x03, 0x2F})},
      {"command 9, one code, secondary master", 6, false, learned, 9, Bytes({0xF2}),
       Preambles(7) + Bytes({0x82, 0x26, 0x06, 0x01, 0x02, 0x03, 0x09, 0x01, 0xF2, 0x58})},
      {"command 48 without data, wide manufacturer id", 6, true, wideId, 48, "",
       Preambles(7) + Bytes({0x82, 0x91, 0x9A, 0x12, 0x34, 0x56, 0x30, 0x00, 0xC9})},
      {"command 13, two preambles", 1, true, learned, 13, "",
       Preambles(2) + Bytes({0x82, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x0D, 0x00, 0x2F})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(LongCommandFrame(c.n, c.primaryMaster, c.identity, c.command, c.data)),
              Hex(c.expected));
  }
}

TEST(HartFrames, LongCommandFrameLeavesOutDataTheByteCountCannotAnnounce) {
  const HartIdentity learned{0x26, 0x06, 5, {0x01, 0x02, 0x03}};
  // 300 bytes is more than one count byte can announce; i * 7 makes neighbouring bytes differ, so
  // a shifted or misplaced copy would not match.
  std::string data(300, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  const std::string frame = LongCommandFrame(0, true, learned, 9, data);
  // One preamble, delimiter, 5 address bytes, command, count 255, 255 data bytes, checksum.
  ASSERT_EQ(frame.size(), 1u + 1 + 5 + 1 + 1 + 255 + 1);
  // With n = 0 there is one preamble, so the delimiter is at 1, address bytes at 2 to 6, the
  // command at 7, the count at 8 and data from 9.
  EXPECT_EQ(static_cast<std::uint8_t>(frame[8]), 255);
  EXPECT_EQ(frame.substr(9, 255), data.substr(0, 255));
  std::uint8_t sum = 0;
  // Recomputed from index 1, so the checksum must cover only the 255 bytes actually sent.
  for (std::size_t i = 1; i + 1 < frame.size(); ++i) sum ^= static_cast<std::uint8_t>(frame[i]);
  EXPECT_EQ(static_cast<std::uint8_t>(frame.back()), sum);
}

TEST(HartFrames, ManualFrameAddsPreamblesAndChecksumOverTypedBytesOnly) {
  // Typing the command-0 body gives exactly the command-0 frame.
  EXPECT_EQ(Hex(ManualFrame(6, Bytes({0x02, 0x80, 0x00, 0x00}))), Hex(Command0Frame(6, true)));
  // A one-byte body is its own checksum, 0x02.
  EXPECT_EQ(Hex(ManualFrame(6, Bytes({0x02}))), Hex(Preambles(7) + Bytes({0x02, 0x02})));
  // Bytes equal to a preamble or zero are body bytes like any other.
  EXPECT_EQ(Hex(ManualFrame(1, Bytes({0xFF, 0x00, 0x0F}))),
            Hex(Preambles(2) + Bytes({0xFF, 0x00, 0x0F, 0xF0})));
}

TEST(HartFrames, ChecksumIsXorOfAllBytes) {
  // The XOR of no bytes is 0, and equal bytes cancel, so FF FF also gives 0.
  EXPECT_EQ(Checksum(""), 0x00);
  EXPECT_EQ(Checksum(Bytes({0x82, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x03, 0x00})), 0x21);
  EXPECT_EQ(Checksum(Bytes({0xFF, 0xFF})), 0x00);
}

TEST(HartFrames, PreambleSettingMustLeaveRoomForTheLongestFrame) {
  // Negative settings and anything from 240 up are rejected; INT_MIN and INT_MAX probe both ends
  // of the int range.
  const struct {
    std::int32_t n;
    bool fits;
  } cases[] = {{INT_MIN, false}, {-1, false},  {0, true},       {6, true},
               {239, true},      {240, false}, {INT_MAX, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PreambleSettingFits(c.n), c.fits) << "n=" << c.n;
  }
  // The largest accepted setting with the longest manual body fills the buffer exactly.
  const std::string longestBody(15, '\x01');
  // A manual frame is n + 1 preambles, the body and one checksum byte, so with a 15-byte body this
  // pins kFrameCapacity at kMaxPreambleSetting + 17.
  EXPECT_EQ(ManualFrame(kMaxPreambleSetting, longestBody).size(),
            static_cast<std::size_t>(kFrameCapacity));
  // The message must name the same range the check accepts.
  EXPECT_EQ(PreambleSettingMessage(), "Preamble Length must be a whole number from 0 to 239.");
}

}  // namespace
}  // namespace kv::hart
