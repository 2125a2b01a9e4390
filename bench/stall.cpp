#include "stall.h"

#include "event_wait.h"
#include "figures.h"

namespace kv::bench {
namespace {

constexpr int kSettleMs = 1000;

}  // namespace

HeartbeatSeries BareEventLoop(Heartbeat& heartbeat, int ms) {
  // Past what Qt still does in the first turns of a new application's event loop.
  RunFor(kSettleMs);
  heartbeat.take();
  RunFor(ms);
  return heartbeat.take();
}

void PrintStall(const std::string& name, const HeartbeatSeries& series, double goalMs,
                double bareMaxMs) {
  const double worst = Largest(series.lateness);
  PrintFigure(name + ".max", worst, "ms");
  PrintFigure(name + ".p99", Percentile(series.lateness, 99), "ms");
  PrintFigure(name + ".max.running", series.worst.runningMs, "ms");
  PrintFigure(name + ".max.waiting_for_cpu", series.worst.waitingMs, "ms");
  PrintNote("goal longest stall under " + Fixed(goalMs) + " ms (" + name + "): " +
            (worst < goalMs ? "met" : "MISSED") + "; the bare event loop's longest " +
            Fixed(bareMaxMs) + " ms");
}

}  // namespace kv::bench
