/*
 * Runs the gateway simulator as a child process and reaches it over loopback TCP. start() asks for
 * port 0 and a pseudo-terminal symlink in its own temporary directory, and starts the timer behind
 * secondsSinceStart(). readStartupLines() then reads stdout until both the announced TCP port and
 * a ready line have appeared within kStartMs. ask() opens a fresh connection for each request and
 * reads until ReplyComplete holds or kAskMs passes; it relies on tcpPort_, which only a successful
 * start() sets. The destructor calls stop(), which returns at once once the process has ended.
 */
#include "e2e/simulator_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpSocket>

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

SimulatorProcess::~SimulatorProcess() { stop(); }

bool SimulatorProcess::start(const QStringList& extraOptions) {
  if (!dir_.isValid()) {
    error_ = "no temporary directory for the pseudo-terminal's symlink";
    return false;
  }
  ptyLink_ = dir_.filePath(QStringLiteral("tty"));
  QStringList options{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--pty-link"), ptyLink_};
  options += extraOptions;
  // The timer starts before the process is launched, so its elapsed time runs ahead of the
  // simulator's own clock.
  sinceStart_.start();
  process_.start(QStringLiteral(KV_SIM_PROGRAM), options);
  if (!process_.waitForStarted(kStartMs)) {
    error_ = "kv730r-sim did not start: " + process_.errorString().toStdString();
    return false;
  }
  return readStartupLines();
}

bool SimulatorProcess::readStartupLines() {
  const QRegularExpression tcpLine(QStringLiteral(R"(TCP on 127\.0\.0\.1:(\d+))"));
  const QRegularExpression readyLine(QStringLiteral("ready"));
  QString seen;
  bool ready = false;
  const QDeadlineTimer deadline(kStartMs);
  while (!ready && !deadline.hasExpired()) {
    // When no whole line is buffered yet, this blocks for the rest of the deadline. A read
    // time-out breaks the loop and falls through to the error report.
    if (!process_.canReadLine() && !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
    while (process_.canReadLine()) {
      const QString line = QString::fromLocal8Bit(process_.readLine());
      seen += line;
      if (const auto m = tcpLine.match(line); m.hasMatch()) tcpPort_ = static_cast<quint16>(m.captured(1).toUInt());
      if (readyLine.match(line).hasMatch()) ready = true;
    }
  }
  if (ready && tcpPort_ != 0) return true;
  error_ = "kv730r-sim did not announce a port and its ready line in time; it printed:\n" + seen.toStdString() +
           process_.readAllStandardError().toStdString();
  return false;
}

void SimulatorProcess::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  // Terminate is tried first; kill follows only if the process has not finished within kStopMs,
  // and the last wait collects it.
  process_.terminate();
  if (process_.waitForFinished(kStopMs)) return;
  process_.kill();
  process_.waitForFinished(kStopMs);
}

std::string SimulatorProcess::ask(const std::string& request) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), tcpPort_);
  // Failures come back as text in angle brackets instead of a reply, so an assertion comparing
  // with "OK" shows the reason.
  if (!socket.waitForConnected(kAskMs)) return "<no connection: " + socket.errorString().toStdString() + ">";
  socket.write(QByteArray::fromStdString(request));
  QByteArray reply;
  const QDeadlineTimer deadline(kAskMs);
  while (!ReplyComplete(reply) && !deadline.hasExpired() &&
         socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
    reply += socket.readAll();
  }
  if (!ReplyComplete(reply)) return "<no complete reply, got '" + reply.toStdString() + "'>";
  return reply.toStdString();
}

}  // namespace kv::test
