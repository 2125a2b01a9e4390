/*
 * Heartbeat drives a precise 5 ms QTimer. Each tick counts a beat, restarts the gap clock, keeps
 * the largest gap seen and runs the probe; start zeroes the counts and clocks. ResidentKiB reads
 * the VmRSS line of /proc/self/status.
 */
#include "faults/window_watch.h"

#include <fstream>
#include <sstream>
#include <string>

namespace kv::test {

Heartbeat::Heartbeat(std::function<void()> probe) : probe_(std::move(probe)) {
  timer_.setInterval(kBeatMs);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
}

void Heartbeat::start() {
  beats_ = 0;
  longestGapMs_ = 0;
  running_.start();
  sinceLast_.start();
  timer_.start();
}

void Heartbeat::stop() {
  // One last beat makes a stall just before stop show in the longest gap, and it also adds one to
  // beats.
  beat();  // the gap up to now counts too
  timer_.stop();
}

void Heartbeat::beat() {
  ++beats_;
  longestGapMs_ = std::max(longestGapMs_, sinceLast_.restart());
  if (probe_) probe_();
}

std::int64_t ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // Prefix test: rfind from position 0 matches only at the start of the line.
    if (line.rfind("VmRSS:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    std::int64_t kib = -1;
    fields >> kib;
    return kib;
  }
  return -1;
}

}  // namespace kv::test
