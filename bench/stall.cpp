#include "stall.h"

#include "event_wait.h"
#include "figures.h"
#include "turn_timing.h"

namespace kv::bench {
namespace {

constexpr int kSettleMs = 1000;

TimedApplication* Timed() { return dynamic_cast<TimedApplication*>(QCoreApplication::instance()); }

}  // namespace

void BeginSeries(Heartbeat& heartbeat) {
  heartbeat.take();
  if (TimedApplication* app = Timed()) app->take();
}

double BareEventLoop(Heartbeat& heartbeat, int ms, const std::string& name) {
  // Past what Qt still does in the first turns of a new application's event loop.
  RunFor(kSettleMs);
  BeginSeries(heartbeat);
  RunFor(ms);
  const HeartbeatSeries bare = heartbeat.take();
  PrintFigure(name + ".max", Largest(bare.lateness), "ms");
  PrintFigure(name + ".p99", Percentile(bare.lateness, 99), "ms");
  return Largest(bare.lateness);
}

void PrintStall(const std::string& name, const HeartbeatSeries& series, double goalMs,
                double bareMaxMs) {
  const double worst = Largest(series.lateness);
  PrintFigure(name + ".max", worst, "ms");
  PrintFigure(name + ".p99", Percentile(series.lateness, 99), "ms");
  PrintFigure(name + ".max.running", series.worst.runningMs, "ms");
  PrintFigure(name + ".max.waiting_for_cpu", series.worst.waitingMs, "ms");
  PrintNote("goal longest stall under " + Fixed(goalMs) + " ms (" + name +
            "): " + (worst < goalMs ? "met" : "MISSED") + "; the bare event loop's longest " +
            Fixed(bareMaxMs) + " ms");
  if (TimedApplication* app = Timed()) PrintTurns(name, app->take());
}

}  // namespace kv::bench
