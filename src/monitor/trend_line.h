// One line of the trend chart, in bounded memory however long it runs: it never holds more than
// its capacity of points. When full, the older half is thinned to half as many points, keeping
// the lowest and the highest of every four in time order, so a spike stays visible while the
// newest half keeps every point. Older data thus grows coarser the older it gets; data older
// than the chart can show is dropped.
#pragma once
#include <cstddef>
#include <deque>
#include <vector>

namespace kv::monitor {

struct TrendPoint {
  double time = 0;  // ascending from one point to the next
  double value = 0;

  friend bool operator==(const TrendPoint&, const TrendPoint&) = default;
};

class TrendLine {
 public:
  static constexpr std::size_t kDefaultCapacity = 1200;

  // The capacity is rounded up to a multiple of 4, and at least 8.
  explicit TrendLine(std::size_t capacity = kDefaultCapacity);

  // Points that are no number (NaN, infinities) are not kept: a line has no place for them.
  void add(TrendPoint point);
  // Drops every point older than `time`.
  void dropBefore(double time);
  void clear() { points_.clear(); }

  const std::deque<TrendPoint>& points() const { return points_; }
  std::size_t capacity() const { return capacity_; }

 private:
  void thin();

  std::size_t capacity_;
  std::deque<TrendPoint> points_;
};

// What a chart draws of a line: its points from `from` on, at most `most` of them (at least 4).
// When there are more, the lowest and the highest of each run of consecutive points, in time
// order, and the newest point: a spike stays visible and the line ends at the last value. A
// chart's redraw costs in proportion to its points, and there are more points than pixels.
std::vector<TrendPoint> PointsToShow(const std::deque<TrendPoint>& points, double from,
                                     std::size_t most);

}  // namespace kv::monitor
