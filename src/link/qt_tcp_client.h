// The non-blocking TCP client on QTcpSocket. Events come from the event loop of the thread
// that owns the client; only onConnecting and onDisconnect run inside setActive itself.
#pragma once
#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

#include "link/tcp_client.h"

class QTcpSocket;

namespace kv {

// The operating system's number for a socket error, as its own programs give it: errno on Linux
// (111, connection refused), Winsock's number on Windows (10061).
int SystemSocketError(QAbstractSocket::SocketError error);
// The system's words for such a number ("Connection refused").
std::string SystemSocketErrorWords(int code);

class QtTcpClient : public TcpClient {
 public:
  QtTcpClient();
  ~QtTcpClient() override;
  QtTcpClient(const QtTcpClient&) = delete;
  QtTcpClient& operator=(const QtTcpClient&) = delete;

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
  std::size_t bytesAvailable() const override;

 private:
  void startConnecting();
  // Detaches the current socket from this client; it closes (sending what it still holds)
  // and deletes itself.
  void dropSocket(bool graceful);
  void socketConnected(std::uint64_t session);
  void socketReadyRead(std::uint64_t session);
  void socketDisconnected(std::uint64_t session);
  void socketError(std::uint64_t session, QAbstractSocket::SocketError error);
  void queueReadCheck();
  QString linkName() const;  // "127.0.0.1:7000", for the developer log

  QObject context_;
  QTcpSocket* socket_ = nullptr;
  std::string address_;
  std::int32_t port_ = 0;
  bool active_ = false;
  bool connected_ = false;
  bool readCheckQueued_ = false;
  std::uint64_t session_ = 0;  // counts connections, so events of an earlier one are dropped
};

}  // namespace kv
