// A 5 ms precise timer on the window's thread that records how late each of its ticks comes:
// whatever holds the thread shows up as lateness. Ticks that a held thread swallowed count too,
// each as late as it was kept waiting, so that the percentiles weigh a hold by its length.
// For the worst gap of a series it also tells where the time went, from the kernel's account
// of the thread: running (the window's own work), waiting for a processor (the machine was
// busy with others), or neither (the thread was blocked, e.g. asleep in a call).
//
// On a virtual machine the kernel counts as running, too, the time the host did not run the
// thread (a thread that only spins shows gaps of up to 27 ms here). So a gap is also told as
// held: its lateness, but no more than the thread ran in it, nor, where a work clock is given,
// than it spent handling events (bench/turn_timing.h). Each bounds the window's own work from
// above; what is left of the lateness was the machine's.
#pragma once
#include <QTimer>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kv::bench {

struct Stall {
  double lateMs = 0;
  double runningMs = 0;
  double waitingMs = 0;  // runnable, but no processor free
  double workMs = -1;    // by the work clock; -1 without one
  double heldMs = 0;     // the lateness, at most the running time and the work
};

struct HeartbeatSeries {
  std::vector<double> lateness;  // ms, one per tick due
  Stall worst;                   // the gap with the largest lateness
  Stall worstHeld;               // the gap with the largest held time
  // Another series' gaps joined to these.
  void add(const HeartbeatSeries& more);
};

class Heartbeat {
 public:
  static constexpr int kIntervalMs = 5;
  Heartbeat();
  ~Heartbeat();
  Heartbeat(const Heartbeat&) = delete;
  Heartbeat& operator=(const Heartbeat&) = delete;

  // On the window's thread.
  void start();
  void stop();
  // Nanoseconds of the window's own work so far, on the window's thread; none by default.
  void setWorkClock(std::function<std::int64_t()> clock) { workClock_ = std::move(clock); }
  // Everything since the last take, which starts a new series at the next tick.
  HeartbeatSeries take();

 private:
  struct ThreadTimes {
    bool known = false;
    std::int64_t runningNs = 0;
    std::int64_t waitingNs = 0;
  };
  ThreadTimes threadTimes() const;
  void tick();

  QTimer timer_;
  int schedstat_ = -1;  // this thread's scheduler account, kept open
  std::function<std::int64_t()> workClock_;
  std::int64_t last_ = 0;
  std::int64_t lastWork_ = 0;
  ThreadTimes lastTimes_;
  HeartbeatSeries series_;
};

}  // namespace kv::bench
