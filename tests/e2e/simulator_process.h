// The gateway simulator kv730r-sim as a child process: on a free port of 127.0.0.1 and on a
// pseudo-terminal of its own, reached through a symlink in a temporary directory.
#pragma once
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace kv::test {

class SimulatorProcess {
 public:
  SimulatorProcess() = default;
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // Starts the program with `extraOptions` and waits (bounded) for its ready line. On false,
  // error() tells what went wrong, with what the program printed.
  bool start(const QStringList& extraOptions = {});
  // SIGTERM first, then SIGKILL if it does not end in time. Safe to call twice.
  void stop();

  quint16 tcpPort() const { return tcpPort_; }
  // The symlink to the pseudo-terminal: what the operator types as the serial port.
  QString ptyLink() const { return ptyLink_; }
  const std::string& error() const { return error_; }

  // Sends a command over a TCP connection of its own and returns the reply, or a text in angle
  // brackets saying why there is none. The simulator keeps one state for all its clients.
  std::string ask(const std::string& request);

  // An upper bound on the simulator's own clock, in seconds: its clock starts after the process
  // was started.
  double secondsSinceStart() const { return static_cast<double>(sinceStart_.elapsed()) / 1000.0; }

 private:
  bool readStartupLines();

  QTemporaryDir dir_;
  QProcess process_;
  QElapsedTimer sinceStart_;
  QString ptyLink_;
  quint16 tcpPort_ = 0;
  std::string error_;
};

}  // namespace kv::test
