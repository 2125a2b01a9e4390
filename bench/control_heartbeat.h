// The heartbeat's control: the same 5 ms beat on a thread of its own, with no window and no
// event loop. It tells the machine's share of a stall: what the window's thread suffers and
// this one suffers too in the same period (the processors busy with others, the virtual
// machine held up) is no fault of the window.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kv::bench {

class ControlHeartbeat {
 public:
  static constexpr int kIntervalMs = 5;
  ControlHeartbeat();
  ~ControlHeartbeat();
  ControlHeartbeat(const ControlHeartbeat&) = delete;
  ControlHeartbeat& operator=(const ControlHeartbeat&) = delete;

  // The lateness (ms) of every beat due since the last take, which starts a new series.
  std::vector<double> take();

 private:
  void run();
  std::mutex mutex_;
  std::vector<double> lateness_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kv::bench
