// One link to the gateway for the length of a command: opened from the options, lent to the
// exchange engine, and closed at the end. Jobs run on it one after the other, each to its
// report, never past the command's deadline.
#pragma once
#include <QDeadlineTimer>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/traced_links.h"
#include "engine/exchange_engine.h"
#include "link/engine_port.h"
#include "link/platform_serial_link.h"
#include "link/qt_clock.h"
#include "link/qt_tcp_client.h"

namespace kv::cli {

// How long a TCP connection may take to be made.
inline constexpr int kConnectTimeoutMs = 5000;

class LinkSession {
 public:
  explicit LinkSession(const Console& console);
  ~LinkSession();
  LinkSession(const LinkSession&) = delete;
  LinkSession& operator=(const LinkSession&) = delete;

  // Opens the link the options name; on failure the reason, in one line.
  std::optional<std::string> open(const LinkOptions& link);
  jobs::LinkKind kind() const { return link_.kind; }
  std::string words() const { return LinkWords(link_); }
  const LinkOptions& link() const { return link_; }

  // Runs the job until it has reported. When the deadline passes first, the job is stopped and
  // reports so; a deadline that never passes leaves the job to end by itself or by stop().
  void run(engine::Job job, const QDeadlineTimer& deadline);
  // Stops the job that runs, with `reason` for its report.
  void stop(const std::string& reason) { engine_.stop(reason); }
  // The clock the jobs run on.
  const Clock& clock() const { return clock_; }

  // Closes the serial port and opens it again at another rate and parity (list positions: 0
  // none, 1 odd, 2 even).
  std::optional<std::string> reopenSerial(int baudRate, int parity);

 private:
  std::optional<std::string> openSerial();
  std::optional<std::string> connectTcp();

  const Console& console_;
  LinkOptions link_;
  QtClock clock_;
  std::string exchange_;  // the exchange under way, for the trace
  PlatformSerialLink serial_{clock_};
  TracedSerialLink tracedSerial_{serial_, console_, exchange_};
  QtTcpClient tcp_;
  TracedTcpClient tracedTcp_{tcp_, console_, exchange_};
  engine::ExchangeEngine engine_{clock_};
  std::unique_ptr<SerialEnginePort> serialPort_;
  std::unique_ptr<TcpEnginePort> tcpPort_;
};

}  // namespace kv::cli
