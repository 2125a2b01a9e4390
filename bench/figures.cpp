/*
 * Writes each benchmark figure or note as one stdout line, flushed at once, and derives the
 * nearest-rank percentiles, median and maximum the figures report.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace kv::bench {

void PrintFigure(const std::string& name, double value, const std::string& unit) {
  std::printf("%s: %.3f %s\n", name.c_str(), value, unit.c_str());
  std::fflush(stdout);
}

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

void PrintCount(const std::string& name, long long n) {
  std::printf("%s: %lld count\n", name.c_str(), n);
  std::fflush(stdout);
}

void PrintNote(const std::string& text) {
  std::printf("# %s\n", text.c_str());
  std::fflush(stdout);
}

// Takes the samples by value, so sorting leaves the caller's vector alone.
double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  // With 10 samples, p = 95 gives ceil(9.5) = 10, the largest; p = 0 gives 0, clamped to the
  // smallest; with 4 samples the median is the second smallest.
  const double rank = std::ceil(p / 100.0 * static_cast<double>(samples.size()));
  const auto index =
      static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(samples.size())));
  return samples[index - 1];
}

double Median(const std::vector<double>& samples) { return Percentile(samples, 50.0); }

double Largest(const std::vector<double>& samples) {
  return samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end());
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  if (!(in >> a >> b >> c)) return "unknown";
  return a + " " + b + " " + c;
}

}  // namespace kv::bench
