// The gateway's network side: a TCP server on 127.0.0.1 that serves several clients at once.
#pragma once
#include <QTcpServer>
#include <string>

#include "sim/responder.h"

namespace kv::sim {

class TcpEndpoint {
 public:
  static constexpr int kMaxClients = 16;

  explicit TcpEndpoint(Responder& responder);
  ~TcpEndpoint();
  TcpEndpoint(const TcpEndpoint&) = delete;
  TcpEndpoint& operator=(const TcpEndpoint&) = delete;

  // Listens on 127.0.0.1 only; port 0 takes any free port. On failure, `error` says why.
  bool listen(int port, std::string& error);
  int port() const;

 private:
  void accept();

  Responder& responder_;
  QTcpServer server_;
  int clients_ = 0;
  int nextClient_ = 1;
};

}  // namespace kv::sim
