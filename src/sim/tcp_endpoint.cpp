/*
 * Serves the gateway protocol to TCP clients on localhost, at most kMaxClients at a time. Each
 * accepted socket feeds its bytes to a BurstCollector, which hands whole requests to the
 * Responder. The Responder is given a writer that sends the reply back on that same socket.
 * clients_ counts live connections, rising on accept and falling on disconnect. nextClient_ gives
 * each peer a number for the log.
 */
#include "sim/tcp_endpoint.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cstdio>

#include "sim/burst_collector.h"

namespace kv::sim {

TcpEndpoint::TcpEndpoint(Responder& responder) : responder_(responder) {
  QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
}

TcpEndpoint::~TcpEndpoint() {
  // The connections go with the server; they must not report back to an endpoint being torn down.
  for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>())
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
}

bool TcpEndpoint::listen(int port, std::string& error) {
  if (server_.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) return true;
  error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
          server_.errorString().toStdString();
  return false;
}

int TcpEndpoint::port() const { return server_.serverPort(); }

void TcpEndpoint::accept() {
  // One newConnection signal may cover several waiting sockets, so all of them are drained here.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // A refused socket is aborted and never counted, so clients_ stays at or below kMaxClients.
    if (clients_ >= kMaxClients) {
      std::printf("kv730r-sim: refused a client: already %d connected\n", clients_);
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++clients_;
    const std::string peer = "tcp " + std::to_string(nextClient_++);
    std::printf("kv730r-sim: %s connected from %s:%u\n", peer.c_str(),
                socket->peerAddress().toString().toStdString().c_str(), socket->peerPort());
    std::fflush(stdout);
    // Caps how much unread data Qt buffers for one client at 64 KiB.
    socket->setReadBufferSize(64 * 1024);
    auto* collector = new BurstCollector(socket, [this, socket, peer](std::string request) {
      responder_.respond(request, peer, Transport::Tcp, socket, [socket](const std::string& bytes) {
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
      });
    });
    // The collector is the context object, so this connection ends when the collector is
    // destroyed.
    QObject::connect(socket, &QTcpSocket::readyRead, collector, [socket, collector] {
      const QByteArray bytes = socket->readAll();
      collector->add(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
    // The socket is the context, so this runs at most once per accepted socket, keeping clients_
    // in step with the increments above.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, peer] {
      --clients_;
      std::printf("kv730r-sim: %s disconnected\n", peer.c_str());
      std::fflush(stdout);
      socket->deleteLater();
    });
  }
}

}  // namespace kv::sim
