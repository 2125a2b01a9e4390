// The window thread's longest turns: every event Qt delivers from the event loop, timed, with
// what it was (the event's type and its receiver). A stall's time, by name.
#pragma once
#include <QApplication>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::bench {

struct Turn {
  double ms = 0;
  std::string what;  // "Timer to QTimer", "UpdateRequest to QMainWindow", ...
};

class TimedApplication : public QApplication {
 public:
  TimedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  // The longest turns since the last take, longest first.
  std::vector<Turn> take(std::size_t most = 3);
  // Nanoseconds spent in turns so far, the one under way up to now: the window's own work.
  std::int64_t workNs() const;

 private:
  int depth_ = 0;
  std::vector<Turn> turns_;
  std::chrono::steady_clock::time_point turnStart_;
  std::int64_t doneNs_ = 0;
};

// "# <name>.longest_turns: 9.1 ms UpdateRequest to ...; 4.0 ms ..."
void PrintTurns(const std::string& name, const std::vector<Turn>& turns);

}  // namespace kv::bench
