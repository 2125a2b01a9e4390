// The window as the program puts it together: the links it is given, wrapped by the logging
// links that feed the traffic log, and the window on them. The order lives here alone: the
// logging links ask the window for the pending request only once it exists, and stop asking
// before it goes. The program, the tests, the benchmarks and the fuzzer all build it here.
#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/form.h"
#include "app/launcher.h"
#include "app/message_sink.h"
#include "clock/clock.h"
#include "link/logging_links.h"
#include "link/port_discovery.h"
#include "link/serial_link.h"
#include "link/tcp_client.h"
#include "link/traffic_log.h"

class WindowAssembly {
 public:
  // A further decorator over a logged link; the window is wired to what it returns.
  using SerialDecorator = std::function<std::unique_ptr<kv::SerialLink>(kv::SerialLink& logged)>;
  using TcpDecorator = std::function<std::unique_ptr<kv::TcpClient>(kv::TcpClient& logged)>;

  // What the window is built from. Everything referred to must outlive the assembly.
  struct Parts {
    kv::Clock& clock;
    kv::SerialLink& serial;  // the real link, or a fake
    kv::TcpClient& tcp;
    MessageSink& messages;
    Launcher& launcher;
    QString programDir;                     // where "VXLINK.EXE" is looked for
    char decimalSeparator = '.';            // the user's locale
    kv::TrafficLog::WallClock wallClock{};  // the log's time of day; the local time when unset
    // The serial devices for the port list; this machine's when unset.
    std::function<std::vector<kv::SerialPortEntry>()> discoverPorts{};
    SerialDecorator decorateSerial{};  // unset: the window gets the logged link itself
    TcpDecorator decorateTcp{};
  };

  explicit WindowAssembly(Parts parts);
  ~WindowAssembly();
  WindowAssembly(const WindowAssembly&) = delete;
  WindowAssembly& operator=(const WindowAssembly&) = delete;

  TForm1& form() { return *form_; }
  kv::TrafficLog& traffic() { return traffic_; }
  // What the window sends through here is logged like its own frames.
  kv::LoggingSerialLink& loggedSerial() { return loggedSerial_; }
  kv::LoggingTcpClient& loggedTcp() { return loggedTcp_; }

 private:
  kv::TrafficLog traffic_;
  kv::LoggingSerialLink loggedSerial_;
  kv::LoggingTcpClient loggedTcp_;
  std::unique_ptr<kv::SerialLink> decoratedSerial_;
  std::unique_ptr<kv::TcpClient> decoratedTcp_;
  std::unique_ptr<TForm1> form_;
};
