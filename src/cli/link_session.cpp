/*
 * Owns the serial and TCP links and the exchange engine, opens one link from the options and
 * attaches an engine port to it. run turns a job into a blocking call: a local event loop runs
 * until the job's onDone fires, while a single-shot timer stops the engine when the deadline
 * passes. In verbose mode the job's callbacks are wrapped so that each exchange's name is kept for
 * the link traces and each reply is traced.
 */
#include "cli/link_session.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "link/errors.h"
#include "link/serial_permission.h"

namespace kv::cli {
namespace {

// Gives "received <name> (<outcome>, 12 ms) <words>: <frame>"; the time is left out when negative,
// the words and the frame when empty.
std::string ReplyWords(const engine::ExchangeResult& result) {
  std::string words = "received " + result.name + " (" + engine::OutcomeText(result.outcome);
  if (result.responseTime >= 0) words += ", " + std::to_string(result.responseTime) + " ms";
  words += ")";
  if (!result.words.empty()) words += " " + result.words;
  if (!result.reply.empty()) words += ": " + FrameWords(result.reply);
  return words;
}

}  // namespace

LinkSession::LinkSession(const Console& console) : console_(console) {
  engine_.onStray = [this](const std::string& bytes) {
    console_.trace("received bytes no exchange waited for: " + FrameWords(bytes));
  };
}

LinkSession::~LinkSession() {
  // The engine ports go first, while the links they were attached to are still open.
  serialPort_.reset();
  tcpPort_.reset();
  serial_.close();
  if (tcp_.active()) tcp_.setActive(false);
}

std::optional<std::string> LinkSession::open(const LinkOptions& link) {
  link_ = link;
  return link_.kind == jobs::LinkKind::Serial ? openSerial() : connectTcp();
}

std::optional<std::string> LinkSession::openSerial() {
  try {
    tracedSerial_.open(link_.serial);
  } catch (const CommsError& error) {
    return SerialOpenFailure(link_.serial.portName, error);
  }
  serialPort_ = std::make_unique<SerialEnginePort>(engine_, tracedSerial_, clock_);
  serialPort_->attach();
  return std::nullopt;
}

std::optional<std::string> LinkSession::connectTcp() {
  const std::string where = link_.host + ":" + std::to_string(link_.port);
  QEventLoop loop;
  int errorCode = 0;
  // Both callbacks and the timer quit the same loop, so exec returns at the first of connect,
  // error or timeout; connected() then tells which one it was.
  tracedTcp_.onConnect = [&loop] { loop.quit(); };
  tracedTcp_.onError = [&loop, &errorCode](int code) {
    errorCode = code;
    loop.quit();
  };
  // Precise: a coarse timer may give up 5 % before the time the message names.
  QTimer::singleShot(kConnectTimeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  try {
    tracedTcp_.setAddress(link_.host);
    tracedTcp_.setPort(link_.port);
    tracedTcp_.setActive(true);
  } catch (const SocketError& error) {
    return "cannot connect to " + where + ": " + error.message;
  }
  loop.exec();
  // Cleared because they capture the local loop and errorCode, which end with this call.
  tracedTcp_.onConnect = nullptr;
  tracedTcp_.onError = nullptr;
  if (!tracedTcp_.connected()) {
    tracedTcp_.setActive(false);
    if (errorCode != 0) {
      return "cannot connect to " + where + ": " + SystemSocketErrorWords(errorCode) + " (error " +
             std::to_string(errorCode) + ")";
    }
    // With kConnectTimeoutMs at 5000, this reads "no connection within 5 s".
    return "cannot connect to " + where + ": no connection within " +
           std::to_string(kConnectTimeoutMs / 1000) + " s";
  }
  tcpPort_ = std::make_unique<TcpEnginePort>(engine_, tracedTcp_);
  tcpPort_->attach();
  return std::nullopt;
}

void LinkSession::run(engine::Job job, const QDeadlineTimer& deadline) {
  QEventLoop loop;
  bool reported = false;
  if (console_.verbose()) {
    job.next = [this, next = std::move(job.next)](const engine::ExchangeResult* previous) {
      std::optional<engine::Exchange> exchange = next(previous);
      if (exchange) exchange_ = exchange->name;
      return exchange;
    };
    job.onResult = [this, onResult = std::move(job.onResult)](const engine::ExchangeResult& r) {
      console_.trace(ReplyWords(r));
      if (onResult) onResult(r);
    };
  }
  // reported is set in onDone because the engine may report during start itself; the check below
  // then keeps the loop from being entered after the job is already over.
  job.onDone = [&loop, &reported, onDone = std::move(job.onDone)](const engine::JobReport& r) {
    reported = true;
    if (onDone) onDone(r);
    loop.quit();
  };
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout,
                   [this] { engine_.stop("the command's time ran out"); });
  // A deadline that never passes starts no timer; one already past starts it at 0 ms, so the
  // engine is stopped at the loop's first turn.
  if (!deadline.isForever())
    bound.start(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
  // When the engine refuses the job, run returns at once without waiting.
  if (!engine_.start(std::move(job))) return;
  if (!reported) loop.exec();
}

std::optional<std::string> LinkSession::reopenSerial(int baudRate, int parity) {
  // The port is detached before the link closes; if the reopen fails, no serial port is attached,
  // and link_ already holds the new rate and parity.
  serialPort_.reset();
  tracedSerial_.close();
  link_.serial.baudRate = baudRate;
  link_.serial.parity = parity;
  return openSerial();
}

}  // namespace kv::cli
