// Stopping a job and destroying the engine: the job reports that it was stopped, with the
// reason, and nothing of it runs afterwards: no frame goes out and no clock task fires.
#include <gtest/gtest.h>

#include "engine_rig.h"

namespace kv::engine::test {
namespace {

std::vector<Exchange> ThreeQueries() {
  return {RtuRead("first", 1), RtuRead("second", 1), RtuRead("third", 1)};
}

TEST(Stop, AJobStoppedWhileAReplyIsAwaitedReportsStoppedAndSendsNothingMore) {
  EngineRig rig;
  rig.arriveAt(10, kRtuGood);
  rig.arriveAt(30, kRtuGood.substr(0, 4));
  rig.arriveAt(3000, kRtuGood.substr(4));  // the rest of the second reply, after the stop
  ASSERT_TRUE(rig.start(ThreeQueries()));
  rig.clock.advance(50);
  rig.engine->stop("operator command");

  ASSERT_EQ(rig.results.size(), 2u);
  const ExchangeResult& stopped = rig.results[1];
  EXPECT_EQ(stopped.name, "second");
  EXPECT_EQ(stopped.outcome, Outcome::Stopped);
  EXPECT_EQ(stopped.words, "operator command");
  EXPECT_EQ(stopped.reply, kRtuGood.substr(0, 4));
  EXPECT_EQ(stopped.elapsed, 40);
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, JobEnd::Stopped);
  EXPECT_EQ(rig.report->words, "operator command");
  EXPECT_EQ(rig.report->results.size(), 2u);
  EXPECT_FALSE(rig.engine->running());

  EXPECT_EQ(rig.clock.pendingTasks(), 1u);  // only the rig's own late arrival
  rig.clock.advance(20000);
  EXPECT_EQ(rig.sent.size(), 2u);
  EXPECT_EQ(rig.results.size(), 2u);
  EXPECT_EQ(rig.strays, std::vector<std::string>{kRtuGood.substr(4)});
  rig.engine->stop("again");  // no job: nothing happens
  EXPECT_EQ(rig.report->words, "operator command");
}

TEST(Stop, AStopFromTheResultCallbackEndsTheJobBeforeTheNextFrame) {
  EngineRig rig;
  rig.arriveAt(10, kRtuGood);
  rig.afterResult = [&](const ExchangeResult&) { rig.engine->stop("enough"); };
  ASSERT_TRUE(rig.start(ThreeQueries()));
  rig.clock.advance(20000);

  ASSERT_EQ(rig.results.size(), 1u);  // no Stopped result: nothing was awaited
  EXPECT_EQ(rig.results.front().outcome, Outcome::Good);
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, JobEnd::Stopped);
  EXPECT_EQ(rig.report->words, "enough");
  EXPECT_EQ(rig.sent.size(), 1u);
  EXPECT_EQ(rig.clock.pendingTasks(), 0u);
}

TEST(Stop, AStopFromTheSequencerEndsTheJobWithoutAFrame) {
  EngineRig rig;
  ASSERT_TRUE(rig.start([&](const ExchangeResult*) -> std::optional<Exchange> {
    rig.engine->stop("changed my mind");
    return RtuRead();
  }));
  rig.clock.advance(20000);
  EXPECT_TRUE(rig.sent.empty());
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, JobEnd::Stopped);
  EXPECT_EQ(rig.clock.pendingTasks(), 0u);
}

TEST(Stop, AStopBeforeTheFirstFrameSendsNothing) {
  EngineRig rig;
  ASSERT_TRUE(rig.start(ThreeQueries()));
  rig.engine->stop("operator command");
  EXPECT_EQ(rig.clock.pendingTasks(), 0u);
  rig.clock.advance(20000);
  EXPECT_TRUE(rig.sent.empty());
  EXPECT_TRUE(rig.results.empty());
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, JobEnd::Stopped);
}

TEST(Stop, AnEngineDestroyedWhileAJobRunsLeavesNoTaskAndReportsNothing) {
  EngineRig rig;
  rig.arriveAt(10, kRtuGood);
  ASSERT_TRUE(rig.start(ThreeQueries()));
  rig.clock.advance(20);  // the second frame awaits its reply
  ASSERT_EQ(rig.sent.size(), 2u);
  rig.engine.reset();
  EXPECT_EQ(rig.clock.pendingTasks(), 0u);
  rig.clock.advance(20000);
  EXPECT_EQ(rig.sent.size(), 2u);
  EXPECT_EQ(rig.results.size(), 1u);
  EXPECT_FALSE(rig.report);
}

// The owner may drop the engine from any of its callbacks; the engine must not touch itself
// afterwards (the sanitizer build catches it if it does).
TEST(Stop, TheEngineMayBeDestroyedFromItsOwnCallbacks) {
  {
    EngineRig rig;
    rig.arriveAt(10, kRtuGood);
    rig.afterResult = [&](const ExchangeResult&) { rig.engine.reset(); };
    ASSERT_TRUE(rig.start(ThreeQueries()));
    rig.clock.advance(20000);
    EXPECT_EQ(rig.sent.size(), 1u);
    EXPECT_FALSE(rig.report);
  }
  {
    EngineRig rig;
    rig.arriveAt(10, kRtuGood);
    rig.afterDone = [&](const JobReport&) { rig.engine.reset(); };
    ASSERT_TRUE(rig.start({RtuRead()}));
    rig.clock.advance(20000);
    ASSERT_TRUE(rig.report);
    EXPECT_EQ(rig.report->end, JobEnd::Finished);
  }
  {
    EngineRig rig;
    rig.arriveAt(10, kRtuGood + "tail");
    ASSERT_TRUE(rig.start(ThreeQueries()));
    rig.engine->onStray = [&](const std::string&) { rig.engine.reset(); };
    rig.clock.advance(20000);
    EXPECT_EQ(rig.sent.size(), 1u);
    EXPECT_TRUE(rig.results.empty());
  }
}

}  // namespace
}  // namespace kv::engine::test
