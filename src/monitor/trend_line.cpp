#include "monitor/trend_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::monitor {

TrendLine::TrendLine(std::size_t capacity)
    : capacity_(std::max<std::size_t>(8, (capacity + 3) / 4 * 4)) {}

void TrendLine::add(TrendPoint point) {
  if (!std::isfinite(point.value) || !std::isfinite(point.time)) return;
  if (points_.size() >= capacity_) thin();
  points_.push_back(point);
}

void TrendLine::dropBefore(double time) {
  while (!points_.empty() && points_.front().time < time) points_.pop_front();
}

namespace {

// The lowest and the highest of [first, last), in time order. A flat run gives its first and
// last point: the lowest is the first of the equal values, the highest the last.
template <typename It>
void KeepLowAndHigh(It first, It last, std::vector<TrendPoint>& kept) {
  const auto byValue = [](const TrendPoint& a, const TrendPoint& b) { return a.value < b.value; };
  const auto [low, high] = std::minmax_element(first, last, byValue);
  if (low == high) {
    kept.push_back(*low);  // a run of one
  } else if (low < high) {
    kept.push_back(*low);
    kept.push_back(*high);
  } else {
    kept.push_back(*high);
    kept.push_back(*low);
  }
}

}  // namespace

void TrendLine::thin() {
  const std::size_t older = capacity_ / 2;
  std::vector<TrendPoint> kept;
  kept.reserve(older / 2);
  for (std::size_t i = 0; i + 4 <= older; i += 4) {
    const auto first = points_.begin() + static_cast<std::ptrdiff_t>(i);
    KeepLowAndHigh(first, first + 4, kept);
  }
  points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(older));
  points_.insert(points_.begin(), kept.begin(), kept.end());
}

std::vector<TrendPoint> PointsToShow(const std::deque<TrendPoint>& points, double from,
                                     std::size_t most) {
  most = std::max<std::size_t>(most, 4);
  const auto begin =
      std::lower_bound(points.begin(), points.end(), from,
                       [](const TrendPoint& p, double time) { return p.time < time; });
  const auto count = static_cast<std::size_t>(points.end() - begin);
  if (count <= most) return {begin, points.end()};
  // All but the newest in runs, two points a run; the newest after them.
  const std::size_t older = count - 1;
  const std::size_t runs = (most - 1) / 2;
  const std::size_t runLength = (older + runs - 1) / runs;
  std::vector<TrendPoint> kept;
  kept.reserve(2 * runs + 1);
  for (std::size_t i = 0; i < older; i += runLength) {
    const auto first = begin + static_cast<std::ptrdiff_t>(i);
    KeepLowAndHigh(first, begin + static_cast<std::ptrdiff_t>(std::min(i + runLength, older)),
                   kept);
  }
  kept.push_back(points.back());
  return kept;
}

}  // namespace kv::monitor
