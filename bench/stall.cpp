/*
 * Prints a heartbeat series' stall figures beside a bare event loop's baseline. BeginSeries must
 * start each series so that the heartbeat and, under a TimedApplication, the turn record both
 * count from the same moment. BareEventLoop does this after a settle and returns the baseline that
 * PrintStall's goal notes quote.
 */
#include "stall.h"

#include "event_wait.h"
#include "figures.h"
#include "turn_timing.h"

namespace kv::bench {
namespace {

constexpr int kSettleMs = 1000;

// Null when the running application is not a TimedApplication, so every timed extra is then
// skipped.
TimedApplication* Timed() { return dynamic_cast<TimedApplication*>(QCoreApplication::instance()); }

}  // namespace

void BeginSeries(Heartbeat& heartbeat) {
  // Discards whatever the heartbeat gathered before, so the series starts empty.
  heartbeat.take();
  if (TimedApplication* app = Timed()) {
    heartbeat.setWorkClock([app] { return app->workNs(); });
    app->take();
  }
}

Baseline BareEventLoop(Heartbeat& heartbeat, int ms, const std::string& name) {
  // Past what Qt still does in the first turns of a new application's event loop.
  RunFor(kSettleMs);
  BeginSeries(heartbeat);
  RunFor(ms);
  const HeartbeatSeries bare = heartbeat.take();
  PrintFigure(name + ".max", Largest(bare.lateness), "ms");
  PrintFigure(name + ".p99", Percentile(bare.lateness, 99), "ms");
  PrintFigure(name + ".held.max", bare.worstHeld.heldMs, "ms");
  return {Largest(bare.lateness), bare.worstHeld.heldMs};
}

void PrintStall(const std::string& name, const HeartbeatSeries& series, double goalMs,
                const Baseline& bare) {
  const double worst = Largest(series.lateness);
  const double held = series.worstHeld.heldMs;
  PrintFigure(name + ".max", worst, "ms");
  PrintFigure(name + ".p99", Percentile(series.lateness, 99), "ms");
  PrintFigure(name + ".max.running", series.worst.runningMs, "ms");
  PrintFigure(name + ".max.waiting_for_cpu", series.worst.waitingMs, "ms");
  // Printed only when the worst beat carries a work time; BeginSeries sets the work clock only
  // under a TimedApplication.
  if (series.worst.workMs >= 0) PrintFigure(name + ".max.own_work", series.worst.workMs, "ms");
  PrintFigure(name + ".held.max", held, "ms");
  const auto verdict = [goalMs](double ms) { return ms < goalMs ? "met" : "MISSED"; };
  PrintNote("goal longest stall under " + Fixed(goalMs) + " ms (" + name + "): " + verdict(worst) +
            "; the bare event loop's longest " + Fixed(bare.maxMs) + " ms");
  PrintNote("goal longest held stall under " + Fixed(goalMs) + " ms (" + name +
            ".held, the window's share): " + verdict(held) + "; the bare event loop's " +
            Fixed(bare.heldMs) + " ms");
  if (TimedApplication* app = Timed()) PrintTurns(name, app->take());
}

}  // namespace kv::bench
