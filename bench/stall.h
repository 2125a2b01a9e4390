// The window's longest stall, as the responsiveness benches print it: a heartbeat's series over
// a piece of work, beside the same heartbeat over a bare Qt event loop in the same run (no
// window, nothing else to do), which is what the machine itself costs.
#pragma once
#include <string>

#include "heartbeat.h"

namespace kv::bench {

// The bare loop's longest stall, whole and held (heartbeat.h).
struct Baseline {
  double maxMs = 0;
  double heldMs = 0;
};

// Starts a series: the heartbeat's, and under a TimedApplication its record of turns.
void BeginSeries(Heartbeat& heartbeat);

// The heartbeat over `ms` of a bare event loop, with no window: prints "<name>.max",
// "<name>.p99" and "<name>.held.max" and returns them as the baseline for PrintStall.
Baseline BareEventLoop(Heartbeat& heartbeat, int ms, const std::string& name);

// "<name>.max", ".p99", ".max.running", ".max.waiting_for_cpu", ".held.max" and under a
// TimedApplication ".max.own_work"; two notes of the goal (the longest stall under `goalMs`,
// whole and held) beside the bare loop's; under a TimedApplication, a note of the series'
// longest turns.
void PrintStall(const std::string& name, const HeartbeatSeries& series, double goalMs,
                const Baseline& bare);

}  // namespace kv::bench
