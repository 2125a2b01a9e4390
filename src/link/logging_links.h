// Decorators that put the links' traffic into the traffic log: everything is forwarded to the
// wrapped link, and every frame that goes out and every chunk the window takes in is appended.
// Wrapping the links is what keeps the log complete: no sender has to remember to log.
#pragma once
#include <functional>
#include <string>

#include "link/serial_link.h"
#include "link/tcp_client.h"
#include "link/traffic_log.h"

namespace kv {

// The request code pending at the moment, for what is received.
using PendingSource = std::function<int()>;

class LoggingSerialLink : public SerialLink {
 public:
  LoggingSerialLink(SerialLink& inner, TrafficLog& log);
  ~LoggingSerialLink() override;
  LoggingSerialLink(const LoggingSerialLink&) = delete;
  LoggingSerialLink& operator=(const LoggingSerialLink&) = delete;

  void setPendingSource(PendingSource source) { pending_ = std::move(source); }

  void open(const SerialSettings& settings) override;
  void close() override { inner_.close(); }
  bool isOpen() const override { return inner_.isOpen(); }
  // Logged only when the link took the bytes.
  bool write(const std::string& bytes) override;
  void setDtr(bool on) override { inner_.setDtr(on); }
  void setRts(bool on) override { inner_.setRts(on); }

 private:
  void received(const std::string& chunk);

  SerialLink& inner_;
  TrafficLog& log_;
  PendingSource pending_;
  std::string portName_;
};

class LoggingTcpClient : public TcpClient {
 public:
  LoggingTcpClient(TcpClient& inner, TrafficLog& log);
  ~LoggingTcpClient() override;
  LoggingTcpClient(const LoggingTcpClient&) = delete;
  LoggingTcpClient& operator=(const LoggingTcpClient&) = delete;

  void setPendingSource(PendingSource source) { pending_ = std::move(source); }

  void setAddress(const std::string& address) override { inner_.setAddress(address); }
  std::string address() const override { return inner_.address(); }
  void setPort(std::int32_t port) override { inner_.setPort(port); }
  std::int32_t port() const override { return inner_.port(); }
  void setActive(bool active) override { inner_.setActive(active); }
  bool active() const override { return inner_.active(); }
  bool connected() const override { return inner_.connected(); }
  // Logged only while connected, when the bytes go out.
  void sendText(const std::string& bytes) override;
  void sendBuf(const std::string& bytes) override;
  // What the window reads is what is logged as received.
  std::string receiveText(std::size_t max) override;
  std::size_t bytesAvailable() const override { return inner_.bytesAvailable(); }

 private:
  std::string linkName() const;
  void sent(const std::string& bytes);

  TcpClient& inner_;
  TrafficLog& log_;
  PendingSource pending_;
};

}  // namespace kv
