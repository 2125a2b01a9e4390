// The benchmarks' output: one figure a line, "name: value unit", so that a script or a person
// can pick any figure out of a run; and the order statistics the figures are made of.
#pragma once
#include <string>
#include <vector>

namespace kv::bench {

// Prints "name: value unit" on stdout at once (figures of a long run appear as they are made).
void PrintFigure(const std::string& name, double value, const std::string& unit);
// Prints "name: n count".
void PrintCount(const std::string& name, long long n);
// A value with three decimals, as the figures print it, for notes.
std::string Fixed(double value);
// Prints "# text": context that is no figure (settings, load, what went wrong).
void PrintNote(const std::string& text);

// The p-th percentile (0..100) by the nearest-rank method; 0 for no samples.
double Percentile(std::vector<double> samples, double p);
double Median(const std::vector<double>& samples);
double Largest(const std::vector<double>& samples);

// The largest of a figure over several series, and which series it came from.
struct Worst {
  double value = 0;
  std::string where;
  void take(double candidate, const std::string& name) {
    if (where.empty() || candidate > value) {
      value = candidate;
      where = name;
    }
  }
};

// The 1-, 5- and 15-minute load averages as "a b c", so that every run records how busy the
// machine was while it measured.
std::string LoadAverage();

}  // namespace kv::bench
