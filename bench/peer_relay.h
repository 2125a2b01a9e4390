// A transparent tap between the window and the simulated gateway, on a thread of its own. It
// passes every byte on unchanged and notes when it wrote the last byte towards the window:
// that moment is "the peer wrote the last byte of the reply", on the same clock as the window.
// Loopback only: its pseudo-terminal is its own, its port listens on 127.0.0.1, and it connects
// only to the simulator's port on 127.0.0.1.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace kv::bench {

// Monotonic time in nanoseconds (the clock QElapsedTimer and std::chrono::steady_clock read).
std::int64_t NowNs();

class PeerRelay {
 public:
  PeerRelay() = default;
  ~PeerRelay();
  PeerRelay(const PeerRelay&) = delete;
  PeerRelay& operator=(const PeerRelay&) = delete;

  // A new pseudo-terminal for the window, tied to the simulator's serial device.
  bool startPty(const std::string& simDevice, std::string& error);
  // A port on 127.0.0.1 for the window; each connection to it is tied to a new connection
  // to the simulator's port.
  bool startTcp(int simPort, std::string& error);

  const std::string& windowDevice() const { return windowDevice_; }
  int windowPort() const { return windowPort_; }
  // When the last byte towards the window was written (NowNs), 0 before any.
  std::int64_t lastToWindowNs() const { return lastToWindow_.load(); }

 private:
  void run();
  bool acceptWindow();
  void dropConnection();
  // Moves what `from` holds to `to`; false when `from` has closed.
  bool pass(int from, int to, bool towardsWindow);

  std::string windowDevice_;
  int windowPort_ = 0;
  int simPort_ = 0;
  int windowFd_ = -1;  // pseudo-terminal master, or the window's connection
  int peerFd_ = -1;    // the simulator's device, or the connection to the simulator
  int listenFd_ = -1;
  int slaveFd_ = -1;  // held open so the master never reads a hang-up between opens
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> lastToWindow_{0};
  std::thread thread_;
};

}  // namespace kv::bench
