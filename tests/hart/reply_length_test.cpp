/*
 * Checks HartReplyLength, which looks at the first bytes received and answers either that more are
 * needed, or the total length of the reply counted from the first received byte, or that the bytes
 * cannot be sized as a reply. A table of named cases runs as a parameterized suite, and a sweep
 * feeds every prefix of two whole replies to show that the answer only ever moves from needing
 * more to the right length.
 */
#include "hart/reply_length.h"

#include <gtest/gtest.h>

#include <string>

#include "bytes.h"
#include "hart/hart_frames.h"

namespace kv::hart {
namespace {

using kv::test::FromHex;
using test::Preambles;

struct LengthCase {
  std::string name;
  std::string received;  // hex text
  FrameLength expected;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class HartReplyLengthCases : public ::testing::TestWithParam<LengthCase> {};

TEST_P(HartReplyLengthCases, TellsWhatTheFirstBytesTell) {
  const FrameLength got = HartReplyLength(FromHex(GetParam().received));
  EXPECT_EQ(static_cast<int>(got.state), static_cast<int>(GetParam().expected.state));
  EXPECT_EQ(got.bytes, GetParam().expected.bytes);
}

// Case names become test names, so they keep to letters only; a leading noise byte counts in the
// length, "00 FF FF 06 80 00 02" being 1 + 2 preambles + 4 header bytes + 2 data + checksum = 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, HartReplyLengthCases,
    ::testing::Values(
        LengthCase{"NothingYet", "", FrameLength::needMore()},
        LengthCase{"OnlyPreambles", "FF FF FF", FrameLength::needMore()},
        LengthCase{"ShortBeforeTheAddress", "FF FF 06", FrameLength::needMore()},
        LengthCase{"ShortBeforeTheByteCount", "FF FF 06 80 00", FrameLength::needMore()},
        // 2 preambles, delimiter, address, command, count, 14 bytes, checksum.
        LengthCase{"ShortFrame", "FF FF 06 80 00 0E", FrameLength::known(21)},
        LengthCase{"ShortFrameWithoutData", "FF 06 80 00 00", FrameLength::known(6)},
        LengthCase{"LongBeforeTheByteCount", "FF FF FF 86 A6 06 01 02 03 03",
                   FrameLength::needMore()},
        // 3 preambles, delimiter, 5 address bytes, command, count, 26 bytes, checksum.
        LengthCase{"LongFrame", "FF FF FF 86 A6 06 01 02 03 03 1A", FrameLength::known(38)},
        LengthCase{"NoiseBeforeThePreamblesCounts", "00 FF FF 06 80 00 02", FrameLength::known(10)},
        LengthCase{"NoiseAloneCannotBeSized", "00 FF FF", FrameLength::unknown()},
        LengthCase{"AnEchoedRequestIsNoReply", "FF FF 02 80 00 00", FrameLength::unknown()},
        LengthCase{"ADelimiterWithoutPreambleIsNoReply", "06 80 00 00", FrameLength::unknown()},
        LengthCase{"GatewayText", "45 52 52", FrameLength::unknown()}),
    [](const auto& info) { return info.param.name; });

// Every cut of a whole reply, fed as a reader gets it, either needs more or knows the whole size.
TEST(HartReplyLength, EveryCutOfAWholeReplyNeedsMoreOrKnowsItsSize) {
  const std::string fromDelimiter[] = {
      // command 0: short frame, 14 bytes of identity
      FromHex("06 80 00 0E 00 00 FE 26 06 05 05 01 02 03 01 02 03 00"),
      // command 3: long frame, status and the loop current only
      FromHex("86 A6 06 01 02 03 03 06 00 00 40 80 00 00"),
  };
  for (const std::string& frame : fromDelimiter) {
    const std::string whole = Preambles(5) + frame + static_cast<char>(Checksum(frame));
    // n runs up to the whole size inclusive, so the uncut reply is fed too; an unknown answer at
    // any cut fails the EXPECT_EQ below.
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      const FrameLength got = HartReplyLength(std::string_view(whole).substr(0, n));
      if (got.state == FrameLength::State::NeedMore) {
        EXPECT_LT(n, whole.size()) << test::Hex(whole);
        continue;
      }
      EXPECT_EQ(got, FrameLength::known(whole.size())) << test::Hex(whole) << " cut at " << n;
    }
  }
}

}  // namespace
}  // namespace kv::hart
