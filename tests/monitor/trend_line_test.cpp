// The trend chart's lines stay within their bound however long the monitor runs: the newest
// points are kept as they came, older ones thinned to their lows and highs, and points older
// than the chart shows dropped.
#include "monitor/trend_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::monitor {
namespace {

TEST(TrendLine, NeverHoldsMoreThanItsCapacityAndKeepsTheNewestHalfAsItCame) {
  TrendLine line(100);
  // An hour at 10 Hz, with one spike early on.
  for (int i = 0; i < 36000; ++i) {
    line.add({i * 100.0, i == 500 ? 1000.0 : std::sin(i / 50.0)});
    ASSERT_LE(line.points().size(), 100u) << i;
  }
  const auto& points = line.points();
  EXPECT_GE(points.size(), 75u);
  for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1].time, points[i].time);
  // The newest half as it came.
  for (std::size_t k = 0; k < 50; ++k) {
    const int i = 36000 - 1 - static_cast<int>(k);
    EXPECT_EQ(points[points.size() - 1 - k], (TrendPoint{i * 100.0, std::sin(i / 50.0)}));
  }
  // The spike survives every thinning.
  double highest = 0;
  for (const TrendPoint& p : points) highest = std::max(highest, p.value);
  EXPECT_EQ(highest, 1000.0);
}

TEST(TrendLine, ThinningKeepsTheLowAndTheHighOfEachFourInTimeOrder) {
  TrendLine line(8);
  const double values[] = {5, 9, 1, 6, 2, 2, 2, 2};  // the older half: 5 9 1 6 -> 9, 1
  for (int i = 0; i < 8; ++i) line.add({static_cast<double>(i), values[i]});
  line.add({8, 7});
  const std::deque<TrendPoint> expected = {{1, 9}, {2, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 7}};
  EXPECT_EQ(line.points(), expected);
}

TEST(TrendLine, DropsWhatIsTooOldAndWhatIsNoNumber) {
  TrendLine line(16);
  line.add({1, 1});
  line.add({2, std::numeric_limits<double>::quiet_NaN()});
  line.add({3, std::numeric_limits<double>::infinity()});
  line.add({4, 4});
  line.add({5, 5});
  EXPECT_EQ(line.points().size(), 3u);
  line.dropBefore(4);
  EXPECT_EQ(line.points(), (std::deque<TrendPoint>{{4, 4}, {5, 5}}));
  EXPECT_EQ(TrendLine(5).capacity(), 8u);
  EXPECT_EQ(TrendLine(2001).capacity(), 2004u);
}

TEST(TrendLine, AChartIsGivenAtMostItsShareOfPointsWithTheSpikesAndTheNewestValue) {
  std::deque<TrendPoint> points;
  for (int i = 0; i < 1000; ++i)
    points.push_back({i * 100.0, i == 300 ? 50.0 : i == 700 ? -50.0 : std::sin(i / 40.0)});
  // Fewer than the share: every point from the start of the span on.
  const std::vector<TrendPoint> few = PointsToShow(points, 95000, 100);
  EXPECT_EQ(few, std::vector<TrendPoint>(points.begin() + 950, points.end()));

  for (const std::size_t most : {100u, 101u, 7u}) {
    SCOPED_TRACE(most);
    const std::vector<TrendPoint> shown = PointsToShow(points, 10000, most);
    ASSERT_LE(shown.size(), most);
    ASSERT_GE(shown.size(), most / 2);
    EXPECT_GE(shown.front().time, 10000);
    EXPECT_EQ(shown.back(), points.back());
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1].time, shown[i].time);
    const auto byValue = [](const TrendPoint& a, const TrendPoint& b) { return a.value < b.value; };
    EXPECT_EQ(std::max_element(shown.begin(), shown.end(), byValue)->value, 50.0);
    EXPECT_EQ(std::min_element(shown.begin(), shown.end(), byValue)->value, -50.0);
  }
}

}  // namespace
}  // namespace kv::monitor
