/*
 * Acts as a TCP server on loopback that the test plays. Each accepted socket gets its own buffer
 * of unconsumed bytes, held by its readyRead handler, which appends the new data and hands socket
 * and buffer to the script. latest_ follows the newest socket until it disconnects. Disconnected
 * sockets are deleted later, and the destructor cuts the handlers of those still open and aborts
 * them.
 */
#include "faults/tcp_peer.h"

#include <sys/socket.h>

#include <QHostAddress>
#include <memory>

#include "support/gateway_texts.h"

namespace kv::test {

TcpPeer::TcpPeer(Script script) : script_(std::move(script)) {
  // Port 0 lets the system choose a free port, which port() reports.
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      ++connections_;
      latest_ = socket;
      // Shared so the buffer lives as long as the readyRead handler that holds it.
      auto unconsumed = std::make_shared<std::string>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, unconsumed] {
        *unconsumed += socket->readAll().toStdString();
        if (script_) script_(*socket, *unconsumed);
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        if (latest_ == socket) latest_ = nullptr;
        socket->deleteLater();
      });
    }
  });
}

TcpPeer::~TcpPeer() {
  for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) {
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
  }
}

void TcpPeer::Reset(QTcpSocket& socket) {
  socket.flush();  // what was written goes out before the reset
  // Linger on with a zero timeout makes the close send a reset instead of an orderly shutdown.
  const linger hard{1, 0};
  ::setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
               sizeof hard);
  socket.abort();
}

TcpPeer::Script AnswerLinkChecksOverTcp() {
  return [](QTcpSocket& socket, std::string& unconsumed) {
    const std::size_t at = unconsumed.find(kLinkCheckFrame);
    if (at == std::string::npos) return;
    // Erases through the end of the first link check found, so each arrival of data answers at
    // most one frame.
    unconsumed.erase(0, at + std::string(kLinkCheckFrame).size());
    socket.write(kGoodLinkReply);
  };
}

quint16 ClosedLoopbackPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();  // closed again when the probe goes
}

}  // namespace kv::test
