// Puts the gateway on the event loop: answers each request as the options say (delay, pieces,
// faults) and traces the traffic when asked to.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <string>

#include "sim/gateway.h"
#include "sim/line_match.h"
#include "sim/sim_options.h"

namespace kv::sim {

class Responder {
 public:
  explicit Responder(const Options& options);

  // `send` writes bytes to the peer. Pieces due later are dropped when `context` (the
  // connection) is gone by then.
  void respond(const std::string& request, const std::string& peer, Transport transport,
               QObject* context, const std::function<void(const std::string&)>& send);
  // The gateway's answer, before any fault; nothing when it stays silent. Traced like respond.
  Reply answer(const std::string& request, const std::string& peer, Transport transport);
  // What the gateway would answer, on a copy of it: the gateway itself acts on nothing.
  Reply preview(const std::string& request, Transport transport) const;
  // Sends `reply` as the options say (delay, pieces, faults).
  void deliver(const std::string& reply, const std::string& peer, QObject* context,
               const std::function<void(const std::string&)>& send);

  // The line the gateway's RS485 settings put on its serial port now.
  LineSettings serialLine() const { return LineOf(gateway_.State().system); }

  const Options& options() const { return options_; }

 private:
  Options options_;
  Gateway gateway_;
  QElapsedTimer clock_;
};

}  // namespace kv::sim
