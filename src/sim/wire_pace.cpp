/*
 * Times a paced serial exchange from the baud rate and turnaround. Unpaced (baud 0) makes byteMs
 * zero, so silenceMs falls back to 1.75 ms and every reply byte lands exactly at turnaroundMs.
 */
#include "sim/wire_pace.h"

#include <algorithm>

namespace kv::sim {
namespace {

constexpr double kBitsPerByte = 10;
constexpr double kSilenceBytes = 3.5;
constexpr double kShortestSilenceMs = 1.75;  // MODBUS RTU's fixed value above 19200 baud

}  // namespace

// At 9600 baud, 1000 × 10 / 9600 ≈ 1.042 ms per byte.
double WirePace::byteMs() const { return paced() ? 1000.0 * kBitsPerByte / baud : 0; }

double WirePace::silenceMs() const {
  // At 9600 baud, 3.5 × 1.042 ≈ 3.65 ms. At 115200 baud the 0.30 ms result is raised to 1.75 ms.
  return std::max(kSilenceBytes * byteMs(), kShortestSilenceMs);
}

std::vector<double> WirePace::replyByteTimes(std::size_t requestBytes,
                                             std::size_t replyBytes) const {
  std::vector<double> times;
  times.reserve(replyBytes);
  // An 8-byte request at 9600 baud with 5 ms turnaround starts the reply at 13.33 ms, so its first
  // byte is complete at 14.38 ms.
  const double start = static_cast<double>(requestBytes) * byteMs() + turnaroundMs;
  for (std::size_t i = 1; i <= replyBytes; ++i)
    times.push_back(start + static_cast<double>(i) * byteMs());
  return times;
}

double WirePace::exchangeMs(std::size_t requestBytes, std::size_t replyBytes) const {
  return static_cast<double>(requestBytes + replyBytes) * byteMs() + turnaroundMs;
}

}  // namespace kv::sim
