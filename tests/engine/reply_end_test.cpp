// Where a reply ends: at its last byte where the protocol carries a length, after the quiet gap
// where it carries none; in one piece or in several.
#include <gtest/gtest.h>

#include "engine_rig.h"

namespace kv::engine::test {
namespace {

using Arrivals = std::vector<std::pair<Millis, std::string>>;

struct EndCase {
  std::string name;
  Exchange exchange;
  Arrivals arrivals;  // after the frame went out at 0
  Millis endsAt;      // the result comes at this time
  Outcome outcome;
  std::string reply;  // as taken
  std::vector<std::string> strays;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

std::string Cut(const std::string& bytes, std::size_t from, std::size_t to = std::string::npos) {
  return bytes.substr(from, to == std::string::npos ? to : to - from);
}

class ReplyEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ReplyEnd, EndsWhereTheLengthOrTheGapSays) {
  const EndCase& c = GetParam();
  EngineRig rig;
  for (const auto& [at, bytes] : c.arrivals) rig.arriveAt(at, bytes);
  ASSERT_TRUE(rig.start({c.exchange}));
  rig.clock.advance(10000);

  ASSERT_EQ(rig.results.size(), 1u);
  const ExchangeResult& r = rig.results.front();
  EXPECT_EQ(OutcomeText(r.outcome), std::string(OutcomeText(c.outcome))) << r.words;
  EXPECT_EQ(Hex(r.reply), Hex(c.reply));
  EXPECT_EQ(r.elapsed, c.endsAt);
  EXPECT_EQ(r.responseTime, c.arrivals.back().first);
  EXPECT_EQ(r.attempts, 1);
  EXPECT_EQ(rig.strays, c.strays);
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, JobEnd::Finished);
  EXPECT_EQ(rig.clock.pendingTasks(), 0u);
}

const std::string kTcpException = FromHex("00 01 00 00 00 03 01 83 02");
const std::string kRtuException = RtuReply("01 83 02");
const std::string kHartLong =
    HartReply("86 A6 06 01 02 03 03 06 00 00 40 80 00 00");  // command 3, long frame
const std::string kText = "QV:1.02 KV730-R";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyEnd,
    ::testing::Values(
        // By length: the result comes with the last byte, not a gap later.
        EndCase{"RtuWhole", RtuRead(), {{20, kRtuGood}}, 20, Outcome::Good, kRtuGood, {}},
        EndCase{"RtuInThreePieces",
                RtuRead(),
                {{20, Cut(kRtuGood, 0, 2)}, {45, Cut(kRtuGood, 2, 4)}, {70, Cut(kRtuGood, 4)}},
                70, Outcome::Good, kRtuGood, {}},
        EndCase{"RtuException", RtuRead(), {{15, kRtuException}}, 15, Outcome::Good,
                kRtuException, {}},
        EndCase{"RtuBytesBeyondTheLengthAreStray",
                RtuRead(),
                {{20, kRtuGood + "\xEE\xEE"}},
                20, Outcome::Good, kRtuGood, {"\xEE\xEE"}},
        EndCase{"TcpByMbapLength",
                TcpRead(),
                {{10, Cut(kTcpGood, 0, 4)}, {30, Cut(kTcpGood, 4)}},
                30, Outcome::Good, kTcpGood, {}},
        EndCase{"TcpException", TcpRead(), {{12, kTcpException}}, 12, Outcome::Good,
                kTcpException, {}},
        EndCase{"HartByCountAndChecksum",
                HartCommand0(),
                {{40, Cut(kHartGood, 0, 3)}, {60, Cut(kHartGood, 3, 12)}, {90, Cut(kHartGood, 12)}},
                90, Outcome::Good, kHartGood, {}},
        // By the quiet gap: 100 ms on the serial link, 50 ms on TCP, from the last byte.
        EndCase{"TextOnSerialAfterTheReadGap",
                LinkCheck(),
                {{30, Cut(kText, 0, 7)}, {110, Cut(kText, 7)}},
                210, Outcome::Good, kText, {}},
        EndCase{"TextOnTcpAfterItsShorterGap",
                LinkCheck(kTcpQuietGap),
                {{30, Cut(kText, 0, 7)}, {70, Cut(kText, 7)}},
                120, Outcome::Good, kText, {}},
        // A reply the length rule cannot size ends by the gap and is judged as it stands.
        EndCase{"RtuOfAnotherFunctionEndsByTheGap",
                RtuRead(),
                {{20, RtuReply("01 10 00 00 00 01")}},
                120, Outcome::Foreign, RtuReply("01 10 00 00 00 01"), {}},
        EndCase{"GatewayTextToAHartFrameEndsByTheGap",
                HartCommand0(),
                {{25, "ERR"}},
                125, Outcome::Garbled, "ERR", {}},
        // Judged: complete by length, yet not the answer, or damaged.
        EndCase{"RtuFromAnotherSlaveIsForeign",
                RtuRead(),
                {{20, RtuReply("02 03 02 00 2A")}},
                20, Outcome::Foreign, RtuReply("02 03 02 00 2A"), {}},
        EndCase{"RtuWithAWrongCrcIsGarbled",
                RtuRead(),
                {{20, FromHex("01 03 02 00 2A 00 00")}},
                20, Outcome::Garbled, FromHex("01 03 02 00 2A 00 00"), {}},
        EndCase{"HartReplyToAnotherCommandIsForeign",
                HartCommand0(),
                {{50, kHartLong}},
                50, Outcome::Foreign, kHartLong, {}},
        EndCase{"TextWithoutTheMarkerIsForeign",
                LinkCheck(),
                {{30, "QX BA1:3"}},
                130, Outcome::Foreign, "QX BA1:3", {}}),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace kv::engine::test
