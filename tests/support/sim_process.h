// The gateway simulator kv730r-sim as a child process: on a free port of 127.0.0.1 and on a
// pseudo-terminal of its own, both read from the lines it prints when it is ready.
#pragma once
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace kv::test {

class SimProcess {
 public:
  SimProcess();  // the simulator built beside the tests
  explicit SimProcess(QString program);
  ~SimProcess();  // stop()
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts it with the options (always on a free port) and waits, bounded, for its ready line;
  // the port and device it announced before are kept. On false, error() tells why, with what
  // it printed.
  bool start(const QStringList& options = {});
  int port() const { return port_; }  // 0 with --no-tcp
  // The pseudo-terminal's device path (not the --pty-link symlink); empty with --no-pty.
  const std::string& device() const { return device_; }
  const std::string& error() const { return error_; }
  // What it printed on its error stream since the last call, for failure messages.
  std::string errors();

  // Ends it with SIGTERM (it cleans up) or SIGKILL (it leaves what it made behind); true when
  // it ended in time.
  bool terminate();
  bool kill();
  // SIGTERM, then SIGKILL if it does not end in time (on Windows at once). Safe to call twice.
  void stop();

  // Sends a command over a TCP connection of its own and returns the reply, or a text in angle
  // brackets saying why there is none. The simulator keeps one state for all its clients.
  std::string ask(const std::string& request);

  // An upper bound on the simulator's own clock, in seconds: its clock starts after the process
  // was started.
  double secondsSinceStart() const { return static_cast<double>(sinceStart_.elapsed()) / 1000.0; }

 private:
  bool readStartupLines();

  QString program_;
  QProcess process_;
  QElapsedTimer sinceStart_;
  int port_ = 0;
  std::string device_;
  std::string error_;
};

}  // namespace kv::test
