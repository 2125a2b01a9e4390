#include "heartbeat.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "peer_relay.h"

namespace kv::bench {

void HeartbeatSeries::add(const HeartbeatSeries& more) {
  lateness.insert(lateness.end(), more.lateness.begin(), more.lateness.end());
  if (more.worst.lateMs > worst.lateMs) worst = more.worst;
  if (more.worstHeld.heldMs > worstHeld.heldMs) worstHeld = more.worstHeld;
}

Heartbeat::Heartbeat() {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kIntervalMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  series_.lateness.reserve(1 << 16);
}

Heartbeat::~Heartbeat() {
  if (schedstat_ >= 0) ::close(schedstat_);
}

void Heartbeat::start() {
  if (schedstat_ < 0) schedstat_ = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  last_ = 0;
  timer_.start();
}

void Heartbeat::stop() { timer_.stop(); }

HeartbeatSeries Heartbeat::take() {
  HeartbeatSeries series;
  series.lateness.reserve(1 << 16);
  std::swap(series, series_);
  // The next series begins at its first tick: what held the thread before this call (a page
  // built, a blocking question to the simulator) belongs to no series.
  last_ = 0;
  return series;
}

// "<ns running> <ns waiting on a run queue> <time slices>"; zeros where the kernel keeps none.
Heartbeat::ThreadTimes Heartbeat::threadTimes() const {
  ThreadTimes times;
  char text[128] = {};
  if (schedstat_ < 0 || ::pread(schedstat_, text, sizeof text - 1, 0) <= 0) return times;
  long long running = 0;
  long long waiting = 0;
  if (std::sscanf(text, "%lld %lld", &running, &waiting) == 2) {
    times.known = true;
    times.runningNs = running;
    times.waitingNs = waiting;
  }
  return times;
}

void Heartbeat::tick() {
  const std::int64_t now = NowNs();
  const ThreadTimes times = threadTimes();
  const std::int64_t work = workClock_ ? workClock_() : 0;
  if (last_ != 0) {
    // The ticks due at last + 5, last + 10, ... up to now: each is late by what remains of the gap.
    const double gapMs = static_cast<double>(now - last_) / 1e6;
    double late = gapMs - kIntervalMs;
    series_.lateness.push_back(std::max(0.0, late));
    Stall stall{late, static_cast<double>(times.runningNs - lastTimes_.runningNs) / 1e6,
                static_cast<double>(times.waitingNs - lastTimes_.waitingNs) / 1e6};
    stall.heldMs = std::max(0.0, late);
    // Both bound the window's own work from above: a turn's time includes a pause of the host
    // or a wait for a processor within it, the kernel's running time only the former.
    if (times.known && lastTimes_.known) stall.heldMs = std::min(stall.heldMs, stall.runningMs);
    if (workClock_) {
      stall.workMs = static_cast<double>(work - lastWork_) / 1e6;
      stall.heldMs = std::min(stall.heldMs, stall.workMs);
    }
    if (late > series_.worst.lateMs) series_.worst = stall;
    if (stall.heldMs > series_.worstHeld.heldMs) series_.worstHeld = stall;
    for (late -= kIntervalMs; late > 0; late -= kIntervalMs) series_.lateness.push_back(late);
  }
  last_ = now;
  lastTimes_ = times;
  lastWork_ = work;
}

}  // namespace kv::bench
