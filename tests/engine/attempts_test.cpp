// Time-outs and retries of one exchange, and a link that does not take the frame or goes away.
#include <gtest/gtest.h>

#include "engine_rig.h"

namespace kv::engine::test {
namespace {

// The words and send times show a 3000 ms time-out here. The frame goes out at 0 and again at
// 3000, and the job halts at 6000 when the second wait also runs out. responseTime -1 marks that
// no byte came.
TEST(Attempts, NoAnswerAfterEveryAttemptResendsTheSameFrameAtEachTimeOut) {
  EngineRig rig;
  Exchange query = RtuRead("system query", 1);
  ASSERT_TRUE(rig.start({query}));
  rig.clock.advance(20000);

  EXPECT_EQ(rig.sent, (std::vector<Sent>{{0, query.frame}, {3000, query.frame}}));
  ASSERT_EQ(rig.results.size(), 1u);
  const ExchangeResult& r = rig.results.front();
  EXPECT_EQ(r.outcome, Outcome::NoAnswer);
  EXPECT_EQ(r.words, "no reply within 3000 ms, 2 attempts");
  EXPECT_EQ(r.attempts, 2);
  EXPECT_EQ(r.elapsed, 6000);
  EXPECT_EQ(r.responseTime, -1);
  EXPECT_TRUE(r.reply.empty());
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, JobEnd::Halted);
  EXPECT_EQ(rig.report->words, "system query: no answer (no reply within 3000 ms, 2 attempts)");
  EXPECT_EQ(rig.report->elapsed, 6000);
}

TEST(Attempts, TheSecondAttemptsReplyIsTaken) {
  EngineRig rig;
  // The reply lands 120 ms after the resend at 3000. So elapsed (3120) counts from the first send,
  // while responseTime counts from the resend.
  rig.arriveAt(3120, kRtuGood);
  ASSERT_TRUE(rig.start({RtuRead("query", 1)}));
  rig.clock.advance(20000);

  ASSERT_EQ(rig.results.size(), 1u);
  const ExchangeResult& r = rig.results.front();
  EXPECT_EQ(r.outcome, Outcome::Good) << r.words;
  EXPECT_EQ(r.attempts, 2);
  EXPECT_EQ(r.reply, kRtuGood);
  EXPECT_EQ(r.elapsed, 3120);
  EXPECT_EQ(r.responseTime, 120);  // from the frame that it answers
  EXPECT_EQ(rig.sent.size(), 2u);
  EXPECT_EQ(rig.report->end, JobEnd::Finished);
}

TEST(Attempts, APartReplyIsDroppedAsStrayWhenTheFrameGoesOutAgain) {
  EngineRig rig;
  // Three bytes at 200 stay incomplete. When the frame goes out again at 3000 they are set aside
  // as one stray, and the full reply at 3050 answers the resend.
  rig.arriveAt(200, kRtuGood.substr(0, 3));
  rig.arriveAt(3050, kRtuGood);
  ASSERT_TRUE(rig.start({RtuRead("query", 1)}));
  rig.clock.advance(20000);

  ASSERT_EQ(rig.results.size(), 1u);
  EXPECT_EQ(rig.results.front().outcome, Outcome::Good);
  EXPECT_EQ(rig.results.front().reply, kRtuGood);
  EXPECT_EQ(rig.strays, std::vector<std::string>{kRtuGood.substr(0, 3)});
}

TEST(Attempts, APartReplyAtTheLastTimeOutIsGarbledWithWhatCame) {
  EngineRig rig;
  rig.arriveAt(200, kRtuGood.substr(0, 3));
  Exchange query = RtuRead("query");
  // With a 500 ms time-out, elapsed 500 shows there was no resend. The 3 bytes held at that moment
  // become a Garbled result, and responseTime 200 is when they came.
  query.timeout = 500;
  ASSERT_TRUE(rig.start({query}));
  rig.clock.advance(20000);

  ASSERT_EQ(rig.results.size(), 1u);
  const ExchangeResult& r = rig.results.front();
  EXPECT_EQ(r.outcome, Outcome::Garbled);
  EXPECT_EQ(r.words, "reply incomplete: 3 of 7 bytes came within 500 ms");
  EXPECT_EQ(r.reply, kRtuGood.substr(0, 3));
  EXPECT_EQ(r.elapsed, 500);
  EXPECT_EQ(r.responseTime, 200);
}

TEST(Attempts, TextThatNeverFallsSilentIsJudgedAtTheTimeOut) {
  EngineRig rig;
  // Sixty pieces arrive every 50 ms, from 10 to 2960, leaving no quiet gap. The reply therefore
  // closes only at the 3000 ms time-out: 120 bytes, none of them stray.
  for (Millis at = 10; at <= 3000; at += 50) rig.arriveAt(at, "QV");
  ASSERT_TRUE(rig.start({LinkCheck()}));
  rig.clock.advance(20000);

  ASSERT_EQ(rig.results.size(), 1u);
  EXPECT_EQ(rig.results.front().elapsed, 3000);
  EXPECT_EQ(rig.results.front().outcome, Outcome::Foreign);  // "QVQV...": no "QV:"
  EXPECT_EQ(rig.results.front().reply.size(), 2u * 60);
  EXPECT_EQ(rig.strays.size(), 0u);
}

TEST(Attempts, AFloodEndsTheReplyAtTheLimitAndTheRestIsStray) {
  EngineRig rig;
  // A single burst of kReplyLimit + 100 bytes at 10 ms is cut at kReplyLimit and judged at once.
  // The 100 bytes left over are reported as one stray.
  rig.arriveAt(10, std::string(kReplyLimit + 100, 'x'));
  ASSERT_TRUE(rig.start({LinkCheck()}));
  rig.clock.advance(20000);

  ASSERT_EQ(rig.results.size(), 1u);
  EXPECT_EQ(rig.results.front().elapsed, 10);
  EXPECT_EQ(rig.results.front().reply.size(), kReplyLimit);
  EXPECT_EQ(rig.strays, std::vector<std::string>{std::string(100, 'x')});
}

TEST(Attempts, OnlyATimeOutIsRetried) {
  EngineRig rig;
  // The reply comes complete at 30 ms but is not one the exchange accepts. It ends as Foreign on
  // the first attempt, even though more attempts were allowed.
  rig.arriveAt(30, RtuReply("02 03 02 00 2A"));
  ASSERT_TRUE(rig.start({RtuRead("query", 3)}));
  rig.clock.advance(20000);

  ASSERT_EQ(rig.results.size(), 1u);
  EXPECT_EQ(rig.results.front().outcome, Outcome::Foreign);
  EXPECT_EQ(rig.results.front().attempts, 1);
  EXPECT_EQ(rig.sent.size(), 1u);
}

TEST(Attempts, AFrameTheLinkDoesNotTakeEndsTheJobWithoutWaiting) {
  EngineRig rig;
  // Every send fails, so the first exchange ends LinkFailed at elapsed 0, the second never starts,
  // and no timer is left queued.
  rig.linkTakes = false;
  ASSERT_TRUE(rig.start({RtuRead("first", 1), RtuRead("second")}));
  rig.clock.runDue();

  ASSERT_EQ(rig.results.size(), 1u);
  EXPECT_EQ(rig.results.front().outcome, Outcome::LinkFailed);
  EXPECT_EQ(rig.results.front().words, "the link did not take the frame");
  EXPECT_EQ(rig.results.front().attempts, 1);
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, JobEnd::Halted);
  EXPECT_EQ(rig.report->elapsed, 0);
  EXPECT_EQ(rig.clock.pendingTasks(), 0u);
}

TEST(Attempts, AnEngineWithoutALinkTakesNoFrame) {
  EngineRig rig;
  // Without a transmit callback, each send fails the same way as on a link that refuses the frame.
  rig.engine->setTransmit(nullptr);
  ASSERT_TRUE(rig.start({LinkCheck()}));
  rig.clock.runDue();
  ASSERT_EQ(rig.results.size(), 1u);
  EXPECT_EQ(rig.results.front().outcome, Outcome::LinkFailed);
}

TEST(Attempts, ALinkThatGoesAwayEndsTheWaitAtOnce) {
  EngineRig rig;
  rig.arriveAt(40, kRtuGood.substr(0, 2));
  ASSERT_TRUE(rig.start({RtuRead("first", 1), RtuRead("second")}));
  rig.clock.advance(100);
  // Losing the link at 100 ms ends the exchange with the 2 bytes received so far and halts the
  // job. The further 10 s then bring neither a resend nor the second exchange.
  rig.engine->linkLost("the device is gone");

  ASSERT_EQ(rig.results.size(), 1u);
  EXPECT_EQ(rig.results.front().outcome, Outcome::LinkFailed);
  EXPECT_EQ(rig.results.front().words, "the link went away: the device is gone");
  EXPECT_EQ(rig.results.front().reply, kRtuGood.substr(0, 2));
  EXPECT_EQ(rig.results.front().elapsed, 100);
  EXPECT_EQ(rig.report->end, JobEnd::Halted);
  EXPECT_EQ(rig.clock.pendingTasks(), 0u);
  rig.clock.advance(10000);
  EXPECT_EQ(rig.sent.size(), 1u);
}

}  // namespace
}  // namespace kv::engine::test
