// Jobs: exchanges chosen from earlier results, the stop policy, stray bytes between exchanges,
// and the job's report.
#include <gtest/gtest.h>

#include "engine_rig.h"

namespace kv::engine::test {
namespace {

TEST(Job, RunsItsExchangesInTurnAndReportsEachOutcome) {
  EngineRig rig;
  rig.arriveAt(50, "QV:1.02");  // ends at 150 by the gap; the query goes out then
  rig.arriveAt(180, kRtuGood);
  ASSERT_TRUE(rig.start({LinkCheck(), RtuRead("registers")}));
  rig.clock.advance(10000);

  EXPECT_EQ(rig.sent, (std::vector<Sent>{{0, "PPPPPP#VAR#"}, {150, RtuRead().frame}}));
  ASSERT_EQ(rig.results.size(), 2u);
  EXPECT_EQ(rig.results[0].name, "link check");
  EXPECT_EQ(rig.results[0].words, "QV:1.02");
  EXPECT_EQ(rig.results[1].name, "registers");
  EXPECT_EQ(rig.results[1].outcome, Outcome::Good);
  EXPECT_EQ(rig.results[1].elapsed, 30);
  EXPECT_EQ(rig.results[1].sentAt, 150);  // on the clock, for spans across exchanges
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->name, "job");
  EXPECT_EQ(rig.report->end, JobEnd::Finished);
  EXPECT_EQ(rig.report->words, "");
  ASSERT_EQ(rig.report->results.size(), 2u);
  EXPECT_EQ(rig.report->results[1].reply, kRtuGood);
  EXPECT_EQ(rig.report->elapsed, 180);
  EXPECT_FALSE(rig.engine->running());
}

// The sequencer is called once before each exchange and once more after the last one, so three
// calls here. The first call gets null. The second gets the first reply, whose byte 4 is the
// register's low byte, 0x03. The third call returns nullopt, which ends the job.
TEST(Job, TheSequencerChoosesTheNextExchangeFromThePreviousResult) {
  EngineRig rig;
  rig.arriveAt(20, RtuReply("01 03 02 00 03"));  // the register says: ask slave 3 next
  rig.arriveAt(40, RtuReply("03 03 02 00 01"));
  std::vector<const ExchangeResult*> seen;
  Sequencer next = [&seen,
                    step = 0](const ExchangeResult* previous) mutable -> std::optional<Exchange> {
    seen.push_back(previous);
    if (step++ == 0) return RtuRead("which slave");
    if (step == 2 && previous->good()) {
      Exchange e = RtuRead("that slave");
      // The decode is rebuilt from the new frame because ModbusDecode captures the request it was
      // built for; the old one expects slave 1 and would judge slave 3's reply foreign.
      e.frame = modbus::RtuReadRequest(static_cast<unsigned char>(previous->reply[4]), 0, 1);
      e.decode = ModbusDecode(e.frame);
      return e;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(rig.start(next));
  rig.clock.advance(10000);

  EXPECT_EQ(rig.framesSent(), (std::vector<std::string>{modbus::RtuReadRequest(1, 0, 1),
                                                        modbus::RtuReadRequest(3, 0, 1)}));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], nullptr);
  EXPECT_NE(seen[1], nullptr);
  EXPECT_EQ(rig.results[1].outcome, Outcome::Good);
  EXPECT_EQ(rig.report->end, JobEnd::Finished);  // the sequencer ended it
}

// framesSent is checked both as frames on the wire and as results in the report, so every frame
// sent yields exactly one result.
struct PolicyCase {
  std::string name;
  StopPolicy policy;
  std::string middleReply;  // empty: none
  JobEnd end;
  std::size_t framesSent;
};

void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }

class Policy : public ::testing::TestWithParam<PolicyCase> {};

// The first exchange always ends well at 10. The second gets either no reply or a bad one at 20.
// The third, if it goes out at all, is answered at 3015.
TEST_P(Policy, EndsTheJobWhereItSays) {
  const PolicyCase& c = GetParam();
  EngineRig rig;
  rig.arriveAt(10, kRtuGood);
  if (!c.middleReply.empty()) rig.arriveAt(20, c.middleReply);
  rig.arriveAt(3015, kRtuGood);  // answers the third frame, whether it went out at 20 or 3010
  ASSERT_TRUE(rig.start({RtuRead("first"), RtuRead("second"), RtuRead("third")}, c.policy));
  rig.clock.advance(20000);
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, c.end) << rig.report->words;
  EXPECT_EQ(rig.sent.size(), c.framesSent);
  EXPECT_EQ(rig.report->results.size(), c.framesSent);
  // No task is left over, and the 3015 arrival has already fired: when the job halts before the
  // third frame, those bytes reach the engine as strays.
  EXPECT_EQ(rig.clock.pendingTasks(), 0u);
}

// Slave 7 instead of slave 1: complete by length and with a right CRC, but with a unit mismatch,
// so the verdict is foreign.
const std::string kForeign = RtuReply("07 03 02 00 2A");
// The first five bytes of the good reply with two zero bytes in place of its CRC. It has the same
// length as the good reply, so the length rule ends it on time and the CRC check judges it
// garbled.
const std::string kBadCrc = kRtuGood.substr(0, 5) + std::string(2, '\0');

INSTANTIATE_TEST_SUITE_P(
    Cases, Policy,
    ::testing::Values(
        PolicyCase{"NoAnswerHaltsByDefault", {}, "", JobEnd::Halted, 2},
        PolicyCase{"NoAnswerGoesOnWhenAsked", {false, false}, "", JobEnd::Finished, 3},
        PolicyCase{"ABadReplyGoesOnByDefault", {}, kForeign, JobEnd::Finished, 3},
        PolicyCase{"ABadReplyHaltsWhenAsked", {true, true}, kForeign, JobEnd::Halted, 2},
        PolicyCase{"AGarbledReplyHaltsWhenAsked", {true, true}, kBadCrc, JobEnd::Halted, 2}),
    [](const auto& info) { return info.param.name; });

TEST(Job, BytesBeforeTheFirstFrameBetweenExchangesAndAfterTheJobAreStray) {
  EngineRig rig;
  // The arrival at 0 was scheduled before start() scheduled the first send, so it runs first.
  rig.arriveAt(0, "early");     // due before the first frame goes out
  rig.arriveAt(20, kRtuGood);   // ends the first exchange
  rig.arriveAt(20, "between");  // comes before the second frame goes out
  rig.arriveAt(40, kRtuGood);
  rig.arriveAt(60, "late");
  ASSERT_TRUE(rig.start({RtuRead("first"), RtuRead("second")}));
  rig.clock.advance(10000);

  ASSERT_EQ(rig.results.size(), 2u);
  EXPECT_EQ(rig.results[0].reply, kRtuGood);
  // Both replies equal kRtuGood exactly, so no stray byte was prepended to a reply.
  EXPECT_EQ(rig.results[1].reply, kRtuGood);
  EXPECT_EQ(rig.results[1].outcome, Outcome::Good);
  EXPECT_EQ(rig.strays, (std::vector<std::string>{"early", "between", "late"}));
}

// The first frame goes out at 0 and is answered at 20. The paced frame goes out at 20 + 200 = 220
// and is answered at 270. The third frame would go out at 470.
TEST(Job, AnExchangeWithADelayGoesOutThatLongAfterThePreviousEndedAndMayBeStoppedMeanwhile) {
  EngineRig rig;
  rig.arriveAt(20, kRtuGood);
  rig.arriveAt(100, "\x01");  // in the pause: stray, never the next exchange's reply
  rig.arriveAt(270, kRtuGood);
  Exchange paced = RtuRead("paced");
  paced.delay = 200;
  ASSERT_TRUE(rig.start({RtuRead("first"), paced, paced}));
  rig.clock.advance(300);

  EXPECT_EQ(rig.sent, (std::vector<Sent>{{0, RtuRead().frame}, {220, RtuRead().frame}}));
  ASSERT_EQ(rig.results.size(), 2u);
  EXPECT_EQ(rig.results[1].outcome, Outcome::Good);
  EXPECT_EQ(rig.results[1].responseTime, 50);  // from its own send, not from the pause
  EXPECT_EQ(rig.strays, std::vector<std::string>{"\x01"});

  // Stopped in the third exchange's pause: it never goes out.
  rig.clock.advance(100);
  // The clock stands at 400 here, inside the third exchange's pause. Because no reply is awaited,
  // no Stopped result is added.
  rig.engine->stop("enough");
  rig.clock.advance(1000);
  EXPECT_EQ(rig.sent.size(), 2u);
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, JobEnd::Stopped);
  EXPECT_EQ(rig.results.size(), 2u);
}

TEST(Job, AJobThatKeepsNoResultsReportsOnlyItsLastAndStillHandsTheSequencerEachOne) {
  EngineRig rig;
  for (Millis at : {10, 30, 50}) rig.arriveAt(at, kRtuGood);
  std::vector<int> seen;  // the response time of each previous result, as the sequencer saw it
  Sequencer next = [&seen,
                    left = 3](const ExchangeResult* previous) mutable -> std::optional<Exchange> {
    seen.push_back(previous ? static_cast<int>(previous->responseTime) : -1);
    if (left-- == 0) return std::nullopt;
    return RtuRead();
  };
  Job job;
  job.name = "poll";
  job.next = next;
  job.keepResults = false;
  job.onDone = [&rig](const JobReport& done) { rig.report = done; };
  ASSERT_TRUE(rig.engine->start(std::move(job)));
  rig.clock.advance(1000);

  // Frames go out at 0, 10 and 30 and are answered at 10, 30 and 50. The sequencer is called with
  // left at 3, 2, 1 and 0, and the last call returns nullopt.
  EXPECT_EQ(seen, (std::vector<int>{-1, 10, 20, 20}));
  ASSERT_TRUE(rig.report);
  ASSERT_EQ(rig.report->results.size(), 1u);
  EXPECT_EQ(rig.report->results[0].reply, kRtuGood);
}

TEST(Job, ASecondJobIsRefusedWhileOneRunsAndMayStartFromTheReport) {
  EngineRig rig;
  rig.arriveAt(10, kRtuGood);
  ASSERT_TRUE(rig.start({RtuRead("first")}));
  EXPECT_FALSE(rig.engine->start(Job{}));
  bool again = false;
  rig.afterDone = [&](const JobReport&) {
    // Only the first report starts a job; without the guard, the second job's own report would
    // start a third.
    if (std::exchange(again, true)) return;
    // The arrival is scheduled relative to now, which is 10, so it lands at 30, after the second
    // frame goes out at 10.
    rig.arriveAt(30, kRtuGood);
    EXPECT_TRUE(rig.start({RtuRead("again")}));
  };
  rig.clock.advance(10000);

  ASSERT_EQ(rig.results.size(), 2u);
  EXPECT_EQ(rig.results[1].name, "again");
  EXPECT_EQ(rig.results[1].outcome, Outcome::Good);
  EXPECT_EQ(rig.sent.size(), 2u);
}

TEST(Job, AnEmptyJobFinishesWithoutSending) {
  EngineRig rig;
  ASSERT_TRUE(rig.start(std::vector<Exchange>{}));
  EXPECT_FALSE(rig.report);  // start() only schedules
  // runDue runs the start task due at 0. The empty sequence ends the job at once.
  rig.clock.runDue();
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, JobEnd::Finished);
  EXPECT_TRUE(rig.sent.empty());
}

}  // namespace
}  // namespace kv::engine::test
