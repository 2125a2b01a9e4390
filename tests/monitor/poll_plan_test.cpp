// Which reads a poll makes: one per channel or one contiguous range, whichever needs fewer
// requests, and never more registers in one read than MODBUS allows.
#include "monitor/poll_plan.h"

#include <gtest/gtest.h>

namespace kv::monitor {
namespace {

TEST(PollPlan, OneRangeWhereItNeedsFewerRequestsThanOneReadPerChannel) {
  const struct {
    const char* name;
    std::vector<int> channels;
    std::vector<PlannedRead> plan;
  } cases[] = {
      {"none", {}, {}},
      {"one channel: its ten registers", {2}, {{20, 10, {2}}}},
      {"all eight: 80 registers in one read",
       {0, 1, 2, 3, 4, 5, 6, 7},
       {{0, 80, {0, 1, 2, 3, 4, 5, 6, 7}}}},
      {"1 and 3: one read over 2 beats two", {2, 0}, {{0, 30, {0, 2}}}},
      {"the range ends at the last chosen channel", {1, 3, 4}, {{10, 40, {1, 3, 4}}}},
      {"a channel named twice is read once", {5, 5}, {{50, 10, {5}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlanPoll(c.channels), c.plan);
  }
}

TEST(PollPlan, NoReadAsksForMoreThanItMay) {
  // With at most 30 registers a read, a range is cut at whole channels, each read starting at a
  // chosen channel: channels 1, 2, 4 and 8 take three reads where one per channel takes four.
  EXPECT_EQ(PlanPoll({0, 1, 3, 7}, 30),
            (std::vector<PlannedRead>{{0, 20, {0, 1}}, {30, 10, {3}}, {70, 10, {7}}}));
  EXPECT_EQ(PlanPoll({0, 2, 3, 4, 5, 6, 7}, 30),
            (std::vector<PlannedRead>{{0, 30, {0, 2}}, {30, 30, {3, 4, 5}}, {60, 20, {6, 7}}}));
  // Where the range needs as many reads as there are channels, they are the same reads.
  EXPECT_EQ(PlanPoll({0, 7}, 30), (std::vector<PlannedRead>{{0, 10, {0}}, {70, 10, {7}}}));
  for (int limit : {10, 25, 64, 125}) {
    for (const PlannedRead& read : PlanPoll({0, 1, 2, 3, 4, 5, 6, 7}, limit)) {
      EXPECT_LE(read.count, limit);
      EXPECT_EQ(read.start % 10, 0);
      EXPECT_EQ(read.count % 10, 0);
    }
  }
  EXPECT_EQ(RegistersOf(PlanPoll({0, 1, 2, 3, 4, 5, 6, 7}, 25)), 80);
}

}  // namespace
}  // namespace kv::monitor
