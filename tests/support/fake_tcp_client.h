// A TCP client without a network: records sends and lets a test play the connection's events
// (connected, refused, peer disconnect, incoming data).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "link/tcp_client.h"

namespace kv::test {

class FakeTcpClient : public TcpClient {
 public:
  // With a clock, a read that leaves bytes behind fires onRead again on the clock, as the real
  // client does; without one the test calls arrive() or fireRead() itself.
  explicit FakeTcpClient(Clock* clock = nullptr) : clock_(clock) {}
  ~FakeTcpClient() override;

  void setAddress(const std::string& address) override;
  std::string address() const override { return address_; }
  void setPort(std::int32_t port) override;
  std::int32_t port() const override { return port_; }
  void setActive(bool active) override;
  bool active() const override { return active_; }
  bool connected() const override { return connected_; }
  void sendText(const std::string& bytes) override;
  void sendBuf(const std::string& bytes) override;
  std::string receiveText(std::size_t max) override;
  std::size_t bytesAvailable() const override { return buffer_.size(); }

  // The connection attempt succeeds: onConnect.
  void acceptConnection();
  // The connection attempt, or the connection, fails: inactive, then onError(code).
  void fail(int errorCode);
  // The far end closes: inactive, then onDisconnect.
  void peerDisconnect();
  // Bytes arrive: appended to the receive buffer, then onRead.
  void arrive(const std::string& bytes);
  void fireRead();

  std::vector<std::string> sentText;
  std::vector<std::string> sentBuf;
  int connectAttempts = 0;
  int receiveCalls = 0;

 private:
  Clock* clock_;
  Clock::TaskId rereadTask_ = 0;
  std::string address_;
  std::int32_t port_ = 0;
  bool active_ = false;
  bool connected_ = false;
  std::string buffer_;
};

}  // namespace kv::test
