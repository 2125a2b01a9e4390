// A TCP server on 127.0.0.1 played by the test: every connection gets the script, which sees
// what arrived and decides what the peer does (answer, send half and reset, stay silent, flood).
#pragma once
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <string>

namespace kv::test {

class TcpPeer {
 public:
  // Gets the connection and what arrived on it and was not consumed yet; erases what it handled.
  using Script = std::function<void(QTcpSocket& socket, std::string& unconsumed)>;

  explicit TcpPeer(Script script = {});
  ~TcpPeer();
  TcpPeer(const TcpPeer&) = delete;
  TcpPeer& operator=(const TcpPeer&) = delete;

  quint16 port() const { return server_.serverPort(); }
  int connections() const { return connections_; }
  // The latest connection while it is open.
  QTcpSocket* latest() const { return latest_; }

  // Drops the connection with a reset (SO_LINGER 0), not an orderly close.
  static void Reset(QTcpSocket& socket);

 private:
  QTcpServer server_;
  Script script_;
  int connections_ = 0;
  QTcpSocket* latest_ = nullptr;
};

// A script that answers every link check with a good reply.
TcpPeer::Script AnswerLinkChecksOverTcp();

// A port on 127.0.0.1 where nothing listens.
quint16 ClosedLoopbackPort();

}  // namespace kv::test
