// Ends the event loop on SIGINT, SIGTERM or SIGHUP, so the program cleans up (the pty symlink)
// instead of dying mid-way.
#pragma once
#include <QSocketNotifier>
#include <memory>

namespace kv::sim {

class QuitOnSignal {
 public:
  QuitOnSignal();
  ~QuitOnSignal();
  QuitOnSignal(const QuitOnSignal&) = delete;
  QuitOnSignal& operator=(const QuitOnSignal&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kv::sim
