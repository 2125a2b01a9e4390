/*
 * Runs the simulator as a child QProcess on port 0, so it picks a free port, then reads its
 * standard output line by line, taking the announced TCP port and serial device, until a line
 * containing "ready" arrives. Shutdown sends SIGTERM or SIGKILL, each waiting as long as startup.
 */
#include "faults/sim_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace kv::test {
namespace {
constexpr int kStartMs = 10000;
}

SimProcess::~SimProcess() {
  // There is nothing to stop once the child has exited or never started; otherwise a failed
  // terminate falls back to kill.
  if (process_.state() == QProcess::NotRunning) return;
  if (!terminate()) kill();
}

bool SimProcess::start(const QStringList& options) {
  process_.start(QStringLiteral(KV_SIM_PROGRAM), QStringList{"--port", "0"} + options);
  if (!process_.waitForStarted(kStartMs)) return false;
  const QRegularExpression tcpLine(R"(TCP on 127\.0\.0\.1:(\d+))");
  const QRegularExpression ptyLine(R"(serial port (\S+))");
  const QDeadlineTimer deadline(kStartMs);
  bool ready = false;
  // One 10 s deadline covers all output lines. With no buffered line and no new data before it
  // ends, the loop stops and start returns false.
  while (!ready && !deadline.hasExpired()) {
    if (!process_.canReadLine() &&
        !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      break;
    while (process_.canReadLine()) {
      const QString line = QString::fromLocal8Bit(process_.readLine());
      // Each buffered line is checked against both patterns, and a later match overwrites the
      // stored port or device.
      if (const auto m = tcpLine.match(line); m.hasMatch()) port_ = m.captured(1).toInt();
      if (const auto m = ptyLine.match(line); m.hasMatch()) device_ = m.captured(1).toStdString();
      // The buffered lines are drained before "ready" ends the outer loop, so announcements that
      // arrived with it are still taken.
      if (line.contains("ready")) ready = true;
    }
  }
  return ready;
}

std::string SimProcess::errors() { return process_.readAllStandardError().toStdString(); }

bool SimProcess::terminate() {
  process_.terminate();
  return process_.waitForFinished(kStartMs);
}

bool SimProcess::kill() {
  process_.kill();
  return process_.waitForFinished(kStartMs);
}

}  // namespace kv::test
