// The baseline the window's design avoids: an intake that holds the window's thread while it
// waits for the rest of a reply. These stubs wrap a link and sleep on the receiving thread
// before each reply reaches the window.
#pragma once
#include <string>

#include "link/clock.h"
#include "link/serial_link.h"
#include "link/tcp_client.h"

namespace kv::bench {

class HoldingSerialLink : public SerialLink {
 public:
  HoldingSerialLink(SerialLink& inner, Millis hold);
  ~HoldingSerialLink() override;
  HoldingSerialLink(const HoldingSerialLink&) = delete;
  HoldingSerialLink& operator=(const HoldingSerialLink&) = delete;

  void open(const SerialSettings& settings) override { inner_.open(settings); }
  void close() override { inner_.close(); }
  bool isOpen() const override { return inner_.isOpen(); }
  bool write(const std::string& bytes) override { return inner_.write(bytes); }
  void setDtr(bool on) override { inner_.setDtr(on); }
  void setRts(bool on) override { inner_.setRts(on); }

 private:
  SerialLink& inner_;
};

class HoldingTcpClient : public TcpClient {
 public:
  HoldingTcpClient(TcpClient& inner, Millis hold);
  ~HoldingTcpClient() override;
  HoldingTcpClient(const HoldingTcpClient&) = delete;
  HoldingTcpClient& operator=(const HoldingTcpClient&) = delete;

  void setAddress(const std::string& address) override { inner_.setAddress(address); }
  std::string address() const override { return inner_.address(); }
  void setPort(std::int32_t port) override { inner_.setPort(port); }
  std::int32_t port() const override { return inner_.port(); }
  void setActive(bool active) override { inner_.setActive(active); }
  bool active() const override { return inner_.active(); }
  bool connected() const override { return inner_.connected(); }
  void sendText(const std::string& bytes) override { inner_.sendText(bytes); }
  void sendBuf(const std::string& bytes) override { inner_.sendBuf(bytes); }
  std::string receiveText(std::size_t max) override { return inner_.receiveText(max); }
  std::size_t bytesAvailable() const override { return inner_.bytesAvailable(); }

 private:
  TcpClient& inner_;
};

}  // namespace kv::bench
