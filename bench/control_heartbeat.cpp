#include "control_heartbeat.h"

#include <time.h>

#include <utility>

#include "peer_relay.h"

namespace kv::bench {
namespace {

// It outlives no benchmark: it stops by itself after this long whatever happens.
constexpr std::int64_t kLifetimeNs = 3LL * 3600 * 1000 * 1000 * 1000;
constexpr std::int64_t kIntervalNs = ControlHeartbeat::kIntervalMs * 1000000LL;

void SleepUntil(std::int64_t ns) {
  timespec due{};
  due.tv_sec = static_cast<time_t>(ns / 1000000000LL);
  due.tv_nsec = static_cast<long>(ns % 1000000000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
  }
}

}  // namespace

ControlHeartbeat::ControlHeartbeat() : thread_([this] { run(); }) {}

ControlHeartbeat::~ControlHeartbeat() {
  stop_ = true;
  thread_.join();
}

std::vector<double> ControlHeartbeat::take() {
  std::vector<double> series;
  std::lock_guard<std::mutex> lock(mutex_);
  std::swap(series, lateness_);
  return series;
}

void ControlHeartbeat::run() {
  const std::int64_t end = NowNs() + kLifetimeNs;
  std::int64_t due = NowNs() + kIntervalNs;
  while (!stop_ && due < end) {
    SleepUntil(due);
    const std::int64_t now = NowNs();
    std::vector<double> late;
    // Every beat due up to now, each as late as it was kept waiting (as the window's heartbeat).
    for (std::int64_t beat = due; beat <= now; beat += kIntervalNs)
      late.push_back(static_cast<double>(now - beat) / 1e6);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lateness_.insert(lateness_.end(), late.begin(), late.end());
    }
    due = now - due > kIntervalNs ? now + kIntervalNs : due + kIntervalNs;
  }
}

}  // namespace kv::bench
