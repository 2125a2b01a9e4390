// Lends a link to an exchange engine. While attached, the bytes the link receives go to the
// engine instead of to the link's owner, and the engine's frames go out through the link. The
// owner's other events still reach it, and a decorator under the port (the traffic log) still
// sees every frame sent and received. Detaching stops a job that still runs and gives the link
// back with the handlers it had. The ports know no protocol.
//
// Usage: attach, start jobs on the engine, stop the job when the owner needs the link, detach.
// The engine must outlive its port; the port detaches when it is destroyed.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "engine/exchange_engine.h"
#include "clock/clock.h"
#include "link/serial_link.h"
#include "link/tcp_client.h"

namespace kv {

// The reason a job still running at detach is stopped with.
inline constexpr char kHandedBack[] = "the link was handed back";

class SerialEnginePort {
 public:
  // `clock` times the hand-back of the chunks (see detach()).
  SerialEnginePort(engine::ExchangeEngine& engine, SerialLink& link, Clock& clock);
  ~SerialEnginePort();
  SerialEnginePort(const SerialEnginePort&) = delete;
  SerialEnginePort& operator=(const SerialEnginePort&) = delete;

  // Takes the link: received bytes go to the engine as they arrive (onBytes), so a reply with
  // a length ends at its last byte; the chunks that repeat them after the read gap are kept
  // from the owner. A lost device ends the engine's exchange and still reaches the owner.
  void attach();
  // Gives the link back and stops a job that still runs (kHandedBack). The chunk holding the
  // bytes the engine already took comes one read gap after its last byte: those bytes are kept
  // from the owner, who gets its receive handler back once they are through (and at the
  // latest two read gaps after the last byte, in case a close dropped them).
  void detach();
  bool attached() const { return attached_; }

 private:
  // The receive handler while the last chunks of the engine's bytes are awaited.
  struct Drain {
    SerialEnginePort* port;
    void operator()(const std::string& chunk) const { port->drain(chunk); }
  };

  void tapped(const std::string& bytes);
  void lost(const std::string& reason);
  void drain(const std::string& chunk);
  void endDrain(bool giveBack);

  engine::ExchangeEngine& engine_;
  SerialLink& link_;
  Clock& clock_;
  bool attached_ = false;
  bool draining_ = false;
  std::function<void(const std::string&)> ownerBytes_;
  std::function<void(const std::string&)> ownerReceive_;
  std::function<void(const std::string&)> ownerLost_;
  std::size_t owed_ = 0;  // bytes the engine took that no chunk has repeated yet
  Millis lastTapAt_ = 0;
  Clock::TaskId drainTask_ = 0;
};

class TcpEnginePort {
 public:
  TcpEnginePort(engine::ExchangeEngine& engine, TcpClient& client);
  ~TcpEnginePort();
  TcpEnginePort(const TcpEnginePort&) = delete;
  TcpEnginePort& operator=(const TcpEnginePort&) = delete;

  // Takes the link: at each read event everything waiting goes to the engine; frames go out
  // as raw buffers, and are not taken while the client is not connected. A closed connection
  // or a socket error ends the engine's exchange and still reaches the owner.
  void attach();
  // Gives the link back and stops a job that still runs (kHandedBack). Bytes that arrive
  // afterwards, a late reply to the stopped exchange among them, are the owner's.
  void detach();
  bool attached() const { return attached_; }

 private:
  void take();

  engine::ExchangeEngine& engine_;
  TcpClient& client_;
  bool attached_ = false;
  std::function<void()> ownerRead_;
  std::function<void()> ownerDisconnect_;
  std::function<void(int)> ownerError_;
};

}  // namespace kv
