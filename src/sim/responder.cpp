/*
 * Puts the gateway on the event loop. answer runs a request through the gateway at the current,
 * possibly held, time. deliver plans the reply's pieces, applying any reply fault, and schedules
 * them on timers. respond chains the two. preview runs the same request on a copy, so the live
 * gateway state is untouched.
 */
#include "sim/responder.h"

#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "sim/process_values.h"
#include "sim/reply_plan.h"
#include "sim/traffic_log.h"

namespace kv::sim {
namespace {

// Shared by all of a reply's timers, so the pieces and the send function live until the last piece
// is out.
struct Delivery {
  std::vector<ReplyPiece> pieces;
  std::string peer;
  bool verbose = false;
  std::function<void(const std::string&)> send;
};

// Each piece is scheduled when the one before it has gone, so the pieces keep their order
// whatever the gaps.
void SendFrom(const std::shared_ptr<Delivery>& delivery, std::size_t index, QObject* context,
              int afterMs) {
  // Each wait is relative to the previous piece. With delay 100, gap 150 and three chunks, atMs is
  // 100, 250 and 400, so the waits are 100, 150 and 150.
  const int waitMs = delivery->pieces[index].atMs - afterMs;
  // With context as the timer's receiver, a piece due after the connection is destroyed is never
  // sent, and neither is any piece after it.
  QTimer::singleShot(std::max(waitMs, 0), context, [delivery, index, context] {
    const ReplyPiece& piece = delivery->pieces[index];
    if (delivery->verbose) LogTraffic(delivery->peer, "tx", piece.bytes);
    delivery->send(piece.bytes);
    if (index + 1 < delivery->pieces.size()) SendFrom(delivery, index + 1, context, piece.atMs);
  });
}

GatewayState StartingState(const Options& options) {
  // Factory defaults, except the RS485 rate and parity, which come from the command line.
  GatewayState state = FactoryDefaults();
  state.system.baudIndex = options.rs485BaudIndex;
  state.system.parityIndex = options.rs485ParityIndex;
  return state;
}

}  // namespace

Responder::Responder(const Options& options) : options_(options), gateway_(StartingState(options)) {
  SetFault(gateway_, options.fault);
  clock_.start();
}

Reply Responder::answer(const std::string& request, const std::string& peer, Transport transport) {
  if (options_.verbose) LogTraffic(peer, "rx", request);
  const double seconds =
      HeldSeconds(static_cast<double>(clock_.elapsed()) / 1000.0, options_.holdSeconds);
  Reply reply = gateway_.Handle(request, transport, seconds);
  if (!reply && options_.verbose) LogTraffic(peer, "no reply", {});
  return reply;
}

Reply Responder::preview(const std::string& request, Transport transport) const {
  Gateway copy = gateway_;
  return copy.Handle(
      request, transport,
      HeldSeconds(static_cast<double>(clock_.elapsed()) / 1000.0, options_.holdSeconds));
}

void Responder::respond(const std::string& request, const std::string& peer, Transport transport,
                        QObject* context, const std::function<void(const std::string&)>& send) {
  if (const Reply reply = answer(request, peer, transport)) deliver(*reply, peer, context, send);
}

void Responder::deliver(const std::string& reply, const std::string& peer, QObject* context,
                        const std::function<void(const std::string&)>& send) {
  auto delivery = std::make_shared<Delivery>(
      Delivery{PlanReply(reply, options_), peer, options_.verbose, send});
  if (delivery->pieces.empty()) {
    if (options_.verbose) LogTraffic(peer, "reply withheld (--fault)", {});
    return;
  }
  SendFrom(delivery, 0, context, 0);
}

}  // namespace kv::sim
