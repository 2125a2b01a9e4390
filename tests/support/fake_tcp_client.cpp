/*
 * Plays a TCP client for tests. setActive only marks an attempt and fires onConnecting; the test
 * then calls acceptConnection, fail or peerDisconnect to settle it. Sends are recorded only while
 * connected. Incoming bytes wait in a buffer. receiveText takes at most max of them, and when
 * bytes remain and a clock is given, it schedules a zero-delay task that fires onRead again.
 */
#include "support/fake_tcp_client.h"

#include <algorithm>

#include "link/errors.h"

namespace kv::test {

namespace {
constexpr const char* kActiveMessage = "Can't change value while socket is active";
}

FakeTcpClient::~FakeTcpClient() {
  // The pending reread captures this, so it must not run after the object is gone.
  if (clock_ && rereadTask_) clock_->cancel(rereadTask_);
}

void FakeTcpClient::setAddress(const std::string& address) {
  // Setting the same value while active is accepted; only a change throws.
  if (active_ && address != address_) throw SocketError(kActiveMessage);
  address_ = address;
}

void FakeTcpClient::setPort(std::int32_t port) {
  if (active_ && port != port_) throw SocketError(kActiveMessage);
  port_ = port;
}

void FakeTcpClient::setActive(bool active) {
  if (active == active_) return;
  if (active) {
    if (address_.empty()) throw SocketError("No address specified");
    active_ = true;
    ++connectAttempts;
    if (onConnecting) onConnecting();
    return;
  }
  active_ = false;
  connected_ = false;
  if (onDisconnect) onDisconnect();
}

void FakeTcpClient::sendText(const std::string& bytes) {
  if (connected_) sentText.push_back(bytes);
}

void FakeTcpClient::sendBuf(const std::string& bytes) {
  if (connected_) sentBuf.push_back(bytes);
}

std::string FakeTcpClient::receiveText(std::size_t max) {
  ++receiveCalls;
  const std::size_t n = std::min(max, buffer_.size());
  std::string taken = buffer_.substr(0, n);
  buffer_.erase(0, n);
  if (!buffer_.empty() && clock_) {
    // At most one reread stays pending, so an earlier one is cancelled before another is
    // scheduled.
    if (rereadTask_) clock_->cancel(rereadTask_);
    rereadTask_ = clock_->callAfter(0, [this] {
      rereadTask_ = 0;
      fireRead();
    });
  }
  return taken;
}

void FakeTcpClient::acceptConnection() {
  connected_ = true;
  if (onConnect) onConnect();
}

void FakeTcpClient::fail(int errorCode) {
  active_ = false;
  connected_ = false;
  if (onError) onError(errorCode);
}

void FakeTcpClient::peerDisconnect() {
  active_ = false;
  connected_ = false;
  if (onDisconnect) onDisconnect();
}

void FakeTcpClient::arrive(const std::string& bytes) {
  buffer_ += bytes;
  fireRead();
}

void FakeTcpClient::fireRead() {
  if (!buffer_.empty() && onRead) onRead();
}

}  // namespace kv::test
