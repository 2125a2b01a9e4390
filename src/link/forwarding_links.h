// Decorator bases for the links: every call goes to the wrapped link and every event of the
// wrapped link comes back up, so a decorator overrides only what it changes and cannot forget
// an event.
#pragma once
#include <string>

#include "link/serial_link.h"
#include "link/tcp_client.h"

namespace kv {

class ForwardingSerialLink : public SerialLink {
 public:
  explicit ForwardingSerialLink(SerialLink& inner);
  // The wrapped link may outlive this one: none of its events may reach it any more.
  ~ForwardingSerialLink() override;
  ForwardingSerialLink(const ForwardingSerialLink&) = delete;
  ForwardingSerialLink& operator=(const ForwardingSerialLink&) = delete;

  void open(const SerialSettings& settings) override { inner_.open(settings); }
  void close() override { inner_.close(); }
  bool isOpen() const override { return inner_.isOpen(); }
  bool write(const std::string& bytes) override { return inner_.write(bytes); }
  void setDtr(bool on) override { inner_.setDtr(on); }
  void setRts(bool on) override { inner_.setRts(on); }

 protected:
  // A chunk of the wrapped link on its way up.
  virtual void received(const std::string& chunk);
  // A refused line change of the wrapped link on its way up.
  virtual void lineRefused(const std::string& why);

  SerialLink& inner_;
};

class ForwardingTcpClient : public TcpClient {
 public:
  explicit ForwardingTcpClient(TcpClient& inner);
  ~ForwardingTcpClient() override;
  ForwardingTcpClient(const ForwardingTcpClient&) = delete;
  ForwardingTcpClient& operator=(const ForwardingTcpClient&) = delete;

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

 protected:
  // The wrapped link's read event on its way up.
  virtual void readReady();

  TcpClient& inner_;
};

}  // namespace kv
