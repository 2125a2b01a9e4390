// Replies built as an instrument sends them, held against the frames written out by hand.
#include "hart/reply_frames.h"

#include <gtest/gtest.h>

#include "universal_frames.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Hex;

constexpr LongAddress kAddress{0xA6, 0x06, 0x01, 0x02, 0x03};

// Each case builds a reply with kDefaultReplyPreambles and must match the hand-written frame byte
// for byte; the error reply has response 64 and no data.
TEST(ReplyFrames, LongReplyFramesByteForByte) {
  const struct {
    const char* name;
    std::uint8_t command, response, status;
    std::string data;
    const std::string& expected;
  } cases[] = {
      {"command 16", 16, 0x00, 0x00, Bytes({0x00, 0x30, 0x39}), test::kCommand16},
      {"command 1 with a warning", 1, 0x08, 0xC1, Bytes({0x07, 0x3F, 0xC0, 0x00, 0x00}),
       test::kCommand1},
      {"command 48 of a HART 5 instrument", 48, 0x00, 0x10,
       Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x80}), test::kCommand48Hart5},
      {"an error reply", 48, 64, 0x00, "", test::kCommand48NotImplemented},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(LongReplyFrame(kDefaultReplyPreambles, kAddress, c.command, c.response, c.status,
                                 c.data)),
              Hex(c.expected))
        << c.name;
  }
}

TEST(ReplyFrames, PreamblesAtLeastOneAndDataWithinTheByteCount) {
  // With 2 preambles the frame equals the expected one minus its first 3 bytes, so the default
  // gives 5 preambles; asking for 0 still writes one 0xFF.
  const std::string two = LongReplyFrame(2, kAddress, 16, 0, 0, Bytes({0x00, 0x30, 0x39}));
  EXPECT_EQ(Hex(two), Hex(test::kCommand16.substr(3)));
  EXPECT_EQ(LongReplyFrame(0, kAddress, 16, 0, 0, "").substr(0, 2), Bytes({0xFF, 0x86}));

  // The rest of the 300 bytes is dropped; index 8 is the count, after one preamble, the delimiter,
  // 5 address bytes and the command, and the data starts at 11, after the count and two status
  // bytes.
  const std::string data(300, '\x11');
  const std::string frame = LongReplyFrame(1, kAddress, 9, 0, 0, data);
  // A preamble, delimiter, address, command, count 255: the status and 253 data bytes.
  ASSERT_EQ(frame.size(), 1u + 1 + 5 + 1 + 1 + 255 + 1);
  EXPECT_EQ(static_cast<std::uint8_t>(frame[8]), 255);
  EXPECT_EQ(frame.substr(11, 253), data.substr(0, 253));
}

}  // namespace
}  // namespace kv::hart
