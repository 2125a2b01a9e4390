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

void TrendLine::thin() {
  const std::size_t older = capacity_ / 2;
  std::vector<TrendPoint> kept;
  kept.reserve(older / 2);
  for (std::size_t i = 0; i + 4 <= older; i += 4) {
    const auto first = points_.begin() + static_cast<std::ptrdiff_t>(i);
    const auto byValue = [](const TrendPoint& a, const TrendPoint& b) { return a.value < b.value; };
    const auto [low, high] = std::minmax_element(first, first + 4, byValue);
    // In time order. A flat group gives its first and last point: the lowest is the first of
    // the equal values, the highest the last.
    if (low < high) {
      kept.push_back(*low);
      kept.push_back(*high);
    } else {
      kept.push_back(*high);
      kept.push_back(*low);
    }
  }
  points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(older));
  points_.insert(points_.begin(), kept.begin(), kept.end());
}

}  // namespace kv::monitor
