// The gateway simulator as a child process on 127.0.0.1 and its own pseudo-terminal.
#pragma once
#include <QProcess>
#include <QStringList>
#include <string>

namespace kv::test {

class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts it with the options (always on a free port) and reads the announced transports;
  // false when it did not come up in time.
  bool start(const QStringList& options);
  int port() const { return port_; }
  const std::string& device() const { return device_; }
  // What it printed on its error stream, for failure messages.
  std::string errors();

  // Ends it with SIGTERM (it cleans up) or SIGKILL (it leaves what it made behind).
  bool terminate();
  bool kill();

 private:
  QProcess process_;
  int port_ = 0;
  std::string device_;
};

}  // namespace kv::test
