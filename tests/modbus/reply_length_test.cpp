/*
 * Checks RtuReplyLength and TcpReplyLength, which read the first bytes of a reply and answer with
 * one of three results: more bytes are needed, the whole frame's size, or that the size cannot be
 * told. One parameterised test runs a table of received prefixes and compares both the state and
 * the byte count. A second test feeds every prefix of a few whole replies. It requires each answer
 * to be NeedMore before the end, or else the size of the whole reply.
 */
#include "modbus/reply_length.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hex_bytes.h"

namespace kv::modbus {
namespace {

using kv::test::FromHex;
using kv::test::WithModbusCrc;

using LengthRule = FrameLength (*)(std::string_view);

// One table row: the rule under test, the bytes received so far as hex text for FromHex, and the
// answer expected.
struct LengthCase {
  std::string name;
  LengthRule rule;
  std::string received;  // hex text
  FrameLength expected;
};

// Makes gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class ReplyLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ReplyLength, TellsWhatTheFirstBytesTell) {
  const FrameLength got = GetParam().rule(FromHex(GetParam().received));
  // The states are compared as ints, which gtest can always print on a mismatch.
  EXPECT_EQ(static_cast<int>(got.state), static_cast<int>(GetParam().expected.state));
  EXPECT_EQ(got.bytes, GetParam().expected.bytes);
}

// Worked sizes: RTU byte count 0x14 = 20 gives slave, function, count, 20 data and 2 CRC bytes =
// 25, and 0xFF gives 3 + 255 + 2 = 260; an RTU exception is always 5. TCP is the 6-byte header
// plus its length field: 0x17 = 23 gives 29, 0x0103 = 259 gives 265. Case names serve as test
// names, so they must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyLength,
    ::testing::Values(
        LengthCase{"RtuNothingYet", RtuReplyLength, "", FrameLength::needMore()},
        LengthCase{"RtuSlaveOnly", RtuReplyLength, "01", FrameLength::needMore()},
        LengthCase{"RtuBeforeTheByteCount", RtuReplyLength, "01 03", FrameLength::needMore()},
        LengthCase{"RtuTenRegisters", RtuReplyLength, "01 03 14", FrameLength::known(25)},
        LengthCase{"RtuOneRegisterWhole", RtuReplyLength, WithModbusCrc("11 03 02 00 2A"),
                   FrameLength::known(7)},
        LengthCase{"RtuNoData", RtuReplyLength, "01 03 00", FrameLength::known(5)},
        LengthCase{"RtuByteCountOfTheReplyNotTheRequest", RtuReplyLength, "01 03 FF",
                   FrameLength::known(260)},
        LengthCase{"RtuExceptionFromItsFunctionByte", RtuReplyLength, "01 83",
                   FrameLength::known(5)},
        LengthCase{"RtuExceptionOfAnotherFunction", RtuReplyLength, "01 90 02",
                   FrameLength::known(5)},
        LengthCase{"RtuAnotherFunction", RtuReplyLength, "01 10 00 01 00 02",
                   FrameLength::unknown()},
        LengthCase{"RtuGatewayText", RtuReplyLength, "45 52 52", FrameLength::unknown()},
        LengthCase{"TcpNothingYet", TcpReplyLength, "", FrameLength::needMore()},
        LengthCase{"TcpBeforeTheLengthField", TcpReplyLength, "00 01 00 00 00",
                   FrameLength::needMore()},
        LengthCase{"TcpTenRegisters", TcpReplyLength, "00 01 00 00 00 17", FrameLength::known(29)},
        LengthCase{"TcpException", TcpReplyLength, "00 01 00 00 00 03 01 83 02",
                   FrameLength::known(9)},
        LengthCase{"TcpBothLengthBytesCount", TcpReplyLength, "00 07 00 00 01 03",
                   FrameLength::known(265)},
        LengthCase{"TcpAnyProtocolIdIsSizedByItsLength", TcpReplyLength, "00 01 12 34 00 03",
                   FrameLength::known(9)}),
    [](const auto& info) { return info.param.name; });

// `n` data bytes as hex text: "00 01 02 ...".
std::string DataHex(int n) {
  std::string hex;
  // Each byte is written as the decimal digits of its index, which are valid hex digits; n must
  // stay at most 100 so every byte takes two digits, and the leading space lets the result follow
  // other hex text directly.
  for (int i = 0; i < n; ++i) hex += " " + std::to_string(i / 10) + std::to_string(i % 10);
  return hex;
}

// A reader fed a reply byte by byte must never take it early or late: every cut of a whole
// reply either needs more or already knows the whole reply's size.
TEST(ReplyLength, EveryCutOfAWholeReplyNeedsMoreOrKnowsItsSize) {
  // Whole sizes: 3 + 20 + 2 = 25 and 5 bytes on RTU; 6 + 0x17 = 29 and 6 + 3 = 9 on TCP.
  const std::pair<LengthRule, std::string> replies[] = {
      {RtuReplyLength, WithModbusCrc("01 03 14" + DataHex(20))},
      {RtuReplyLength, WithModbusCrc("01 83 02")},
      {TcpReplyLength, "00 01 00 00 00 17 01 03 14" + DataHex(20)},
      {TcpReplyLength, "00 01 00 00 00 03 01 83 02"},
  };
  for (const auto& [rule, hex] : replies) {
    const std::string whole = FromHex(hex);
    // n runs to whole.size() inclusive, so the complete reply itself is checked as well as every
    // shorter cut.
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      const FrameLength got = rule(std::string_view(whole).substr(0, n));
      if (got.state == FrameLength::State::NeedMore) {
        // NeedMore on the whole reply would leave a reader waiting past its end.
        EXPECT_LT(n, whole.size()) << hex;
        continue;
      }
      // Any other answer at any cut, unknown or a different size, fails here.
      EXPECT_EQ(got, FrameLength::known(whole.size())) << hex << " cut at " << n;
    }
  }
}

}  // namespace
}  // namespace kv::modbus
