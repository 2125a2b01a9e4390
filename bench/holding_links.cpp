#include "holding_links.h"

#include <QThread>

namespace kv::bench {

HoldingSerialLink::HoldingSerialLink(SerialLink& inner, Millis hold) : inner_(inner) {
  inner_.onReceive = [this, hold](const std::string& chunk) {
    QThread::msleep(static_cast<unsigned long>(hold));
    if (onReceive) onReceive(chunk);
  };
  inner_.onLost = [this](const std::string& reason) {
    if (onLost) onLost(reason);
  };
}

HoldingSerialLink::~HoldingSerialLink() {
  inner_.onReceive = nullptr;
  inner_.onLost = nullptr;
}

HoldingTcpClient::HoldingTcpClient(TcpClient& inner, Millis hold) : inner_(inner) {
  inner_.onConnecting = [this] {
    if (onConnecting) onConnecting();
  };
  inner_.onConnect = [this] {
    if (onConnect) onConnect();
  };
  inner_.onDisconnect = [this] {
    if (onDisconnect) onDisconnect();
  };
  inner_.onRead = [this, hold] {
    QThread::msleep(static_cast<unsigned long>(hold));
    if (onRead) onRead();
  };
  inner_.onError = [this](int code) {
    if (onError) onError(code);
  };
}

HoldingTcpClient::~HoldingTcpClient() {
  inner_.onConnecting = nullptr;
  inner_.onConnect = nullptr;
  inner_.onDisconnect = nullptr;
  inner_.onRead = nullptr;
  inner_.onError = nullptr;
}

}  // namespace kv::bench
