/*
 * Starts the simulator with "--port 0" plus the caller's options. It then reads standard output
 * line by line until a line contains "ready" or ten seconds pass, taking the TCP port and the
 * pseudo-terminal path from the lines it sees. stop tries a gentle end first and kills the process
 * if that fails. ask opens a fresh socket for each request.
 */
#include "support/sim_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <utility>

namespace kv::test {
namespace {

constexpr int kStartMs = 10000;
constexpr int kStopMs = 5000;
constexpr int kAskMs = 5000;

// The simulator answers a set command with "OK" or "ERR"; its queries and link check end in "#".
bool ReplyComplete(const QByteArray& reply) {
  return reply == "OK" || reply == "ERR" || reply.endsWith('#');
}

}  // namespace

SimProcess::SimProcess() : SimProcess(QStringLiteral(KV_SIM_PROGRAM)) {}

SimProcess::SimProcess(QString program) : program_(std::move(program)) {}

SimProcess::~SimProcess() { stop(); }

bool SimProcess::start(const QStringList& options) {
  // These are cleared first, so values from an earlier run never survive a failed start.
  port_ = 0;
  device_.clear();
  error_.clear();
  // The timer starts before the process does, so secondsSinceStart is never shorter than the
  // simulator's own uptime.
  sinceStart_.start();
  process_.start(program_, QStringList{QStringLiteral("--port"), QStringLiteral("0")} + options);
  if (!process_.waitForStarted(kStartMs)) {
    error_ = "kv730r-sim did not start: " + process_.errorString().toStdString();
    return false;
  }
  return readStartupLines();
}

bool SimProcess::readStartupLines() {
  const QRegularExpression tcpLine(QStringLiteral(R"(TCP on 127\.0\.0\.1:(\d+))"));
  const QRegularExpression ptyLine(QStringLiteral(R"(serial port (\S+))"));
  QString seen;
  bool ready = false;
  const QDeadlineTimer deadline(kStartMs);
  // One deadline covers the whole startup. Each waitForReadyRead gets only the time that is left.
  while (!ready && !deadline.hasExpired()) {
    // Lines already buffered are consumed before waiting, because waitForReadyRead would block for
    // data that has already arrived.
    if (!process_.canReadLine() &&
        !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      break;
    while (process_.canReadLine()) {
      const QString line = QString::fromLocal8Bit(process_.readLine());
      seen += line;
      // Port and device can come on separate lines before the ready line. A later match overwrites
      // an earlier one.
      if (const auto m = tcpLine.match(line); m.hasMatch()) port_ = m.captured(1).toInt();
      if (const auto m = ptyLine.match(line); m.hasMatch()) device_ = m.captured(1).toStdString();
      if (line.contains(QStringLiteral("ready"))) ready = true;
    }
  }
  if (ready) return true;
  error_ = "kv730r-sim did not announce that it is ready in time; it printed:\n" +
           seen.toStdString() + errors();
  return false;
}

std::string SimProcess::errors() { return process_.readAllStandardError().toStdString(); }

bool SimProcess::terminate() {
  process_.terminate();
  return process_.waitForFinished(kStopMs);
}

bool SimProcess::kill() {
  process_.kill();
  return process_.waitForFinished(kStopMs);
}

void SimProcess::stop() {
  if (process_.state() == QProcess::NotRunning) return;
#if defined(_WIN32)
  // A console program on Windows takes no gentle request to end, and the simulator leaves
  // nothing behind there to clean up.
  kill();
#else
  if (!terminate()) kill();
#endif
}

std::string SimProcess::ask(const std::string& request) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port_));
  if (!socket.waitForConnected(kAskMs))
    return "<no connection: " + socket.errorString().toStdString() + ">";
  socket.write(QByteArray::fromStdString(request));
  QByteArray reply;
  const QDeadlineTimer deadline(kAskMs);
  // The loop reads until the reply looks complete. For example, "OK" arriving as "O" and then "K"
  // takes two passes.
  while (!ReplyComplete(reply) && !deadline.hasExpired() &&
         socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
    reply += socket.readAll();
  }
  if (!ReplyComplete(reply)) return "<no complete reply, got '" + reply.toStdString() + "'>";
  return reply.toStdString();
}

}  // namespace kv::test
