#include "link/engine_port.h"

#include <algorithm>

#include "clock/read_gap_chunker.h"

namespace kv {

// ---- Serial -------------------------------------------------------------------------------

SerialEnginePort::SerialEnginePort(engine::ExchangeEngine& engine, SerialLink& link, Clock& clock)
    : engine_(engine), link_(link), clock_(clock) {}

SerialEnginePort::~SerialEnginePort() {
  detach();
  if (draining_) endDrain(true);
}

void SerialEnginePort::attach() {
  if (attached_) return;
  attached_ = true;
  // Bytes the engine took before a hand-back that has not ended are still owed by the link.
  if (draining_)
    endDrain(false);
  else
    ownerReceive_ = link_.onReceive;
  ownerBytes_ = link_.onBytes;
  ownerLost_ = link_.onLost;
  link_.onBytes = [this](const std::string& bytes) { tapped(bytes); };
  // A chunk repeats bytes the engine already took, or bytes that came before the engine had
  // the link and that no one awaits any more.
  link_.onReceive = [this](const std::string& chunk) { owed_ -= std::min(owed_, chunk.size()); };
  link_.onLost = [this](const std::string& reason) { lost(reason); };
  engine_.setTransmit([this](const std::string& frame) { return link_.write(frame); });
}

void SerialEnginePort::detach() {
  if (!attached_) return;
  attached_ = false;
  engine_.setTransmit(nullptr);
  link_.onBytes = ownerBytes_;
  link_.onLost = ownerLost_;
  const Millis due = lastTapAt_ + 2 * kReadGap;
  if (owed_ > 0 && clock_.now() < due) {
    draining_ = true;
    link_.onReceive = Drain{this};
    drainTask_ = clock_.callAfter(due - clock_.now(), [this] {
      drainTask_ = 0;
      endDrain(true);
    });
  } else {
    owed_ = 0;
    link_.onReceive = ownerReceive_;
  }
  engine_.stop(kHandedBack);  // last: its report may do anything, even destroy this port
}

void SerialEnginePort::tapped(const std::string& bytes) {
  owed_ += bytes.size();
  lastTapAt_ = clock_.now();
  engine_.received(bytes);
}

void SerialEnginePort::lost(const std::string& reason) {
  owed_ = 0;                      // the closed port drops what it had not yet put into a chunk
  const auto owner = ownerLost_;  // a copy: the engine's report may detach or destroy this port
  engine_.linkLost(reason);
  if (owner) owner(reason);
}

void SerialEnginePort::drain(const std::string& chunk) {
  const std::size_t repeated = std::min(owed_, chunk.size());
  owed_ -= repeated;
  const auto owner = ownerReceive_;
  if (owed_ == 0) endDrain(true);
  if (repeated < chunk.size() && owner) owner(chunk.substr(repeated));
}

void SerialEnginePort::endDrain(bool giveBack) {
  if (drainTask_ != 0) clock_.cancel(drainTask_);
  drainTask_ = 0;
  draining_ = false;
  if (!giveBack) return;
  owed_ = 0;
  // Unless the owner has set a handler of its own meanwhile.
  if (link_.onReceive.target<Drain>()) link_.onReceive = ownerReceive_;
}

// ---- TCP ------------------------------------------------------------------------------------

TcpEnginePort::TcpEnginePort(engine::ExchangeEngine& engine, TcpClient& client)
    : engine_(engine), client_(client) {}

TcpEnginePort::~TcpEnginePort() { detach(); }

void TcpEnginePort::attach() {
  if (attached_) return;
  attached_ = true;
  ownerRead_ = client_.onRead;
  ownerDisconnect_ = client_.onDisconnect;
  ownerError_ = client_.onError;
  client_.onRead = [this] { take(); };
  // Copies of the owner's handlers: the engine's report may detach or destroy this port.
  client_.onDisconnect = [this] {
    const auto owner = ownerDisconnect_;
    engine_.linkLost("the connection closed");
    if (owner) owner();
  };
  client_.onError = [this](int errorCode) {
    const auto owner = ownerError_;
    engine_.linkLost("socket error " + std::to_string(errorCode));
    if (owner) owner(errorCode);
  };
  engine_.setTransmit([this](const std::string& frame) {
    if (!client_.connected()) return false;
    client_.sendBuf(frame);
    return true;
  });
}

void TcpEnginePort::detach() {
  if (!attached_) return;
  attached_ = false;
  engine_.setTransmit(nullptr);
  client_.onRead = ownerRead_;
  client_.onDisconnect = ownerDisconnect_;
  client_.onError = ownerError_;
  engine_.stop(kHandedBack);  // last: its report may do anything, even destroy this port
}

void TcpEnginePort::take() {
  const std::string bytes = client_.receiveText(client_.bytesAvailable());
  if (!bytes.empty()) engine_.received(bytes);
}

}  // namespace kv
