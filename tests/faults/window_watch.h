// Watches the window's thread while a link misbehaves: a 5 ms heartbeat timer that records how
// often it ran and its longest gap, with a probe run at every beat; and the process's RSS.
#pragma once
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace kv::test {

class Heartbeat {
 public:
  static constexpr int kBeatMs = 5;

  // `probe` runs at every beat, on the window's thread.
  explicit Heartbeat(std::function<void()> probe = {});
  void start();
  void stop();

  int beats() const { return beats_; }
  qint64 longestGapMs() const { return longestGapMs_; }
  qint64 runningMs() const { return running_.elapsed(); }

 private:
  void beat();

  QTimer timer_;
  QElapsedTimer running_;
  QElapsedTimer sinceLast_;
  std::function<void()> probe_;
  int beats_ = 0;
  qint64 longestGapMs_ = 0;
};

// The resident set of this process in KiB (VmRSS of /proc/self/status); -1 when unreadable.
std::int64_t ResidentKiB();

}  // namespace kv::test
