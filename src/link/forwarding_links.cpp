/*
 * Wires each forwarding decorator to the link it wraps. The constructor puts its own handlers on
 * every event of the inner link, and each one calls the outer link's handler of the same name if
 * one is set. Received chunks, refused line changes and TCP read events go through virtual
 * methods, so a subclass can act on them before they go up.
 */
#include "link/forwarding_links.h"

namespace kv {

ForwardingSerialLink::ForwardingSerialLink(SerialLink& inner) : inner_(inner) {
  inner_.onBytes = [this](const std::string& bytes) {
    if (onBytes) onBytes(bytes);
  };
  inner_.onReceive = [this](const std::string& chunk) { received(chunk); };
  inner_.onLost = [this](const std::string& reason) {
    if (onLost) onLost(reason);
  };
  inner_.onLineRefused = [this](const std::string& why) { lineRefused(why); };
}

// Cleared rather than restored: whatever handlers the inner link held before this decorator was
// built are gone.
ForwardingSerialLink::~ForwardingSerialLink() {
  inner_.onBytes = nullptr;
  inner_.onReceive = nullptr;
  inner_.onLost = nullptr;
  inner_.onLineRefused = nullptr;
}

void ForwardingSerialLink::received(const std::string& chunk) {
  if (onReceive) onReceive(chunk);
}

void ForwardingSerialLink::lineRefused(const std::string& why) {
  if (onLineRefused) onLineRefused(why);
}

ForwardingTcpClient::ForwardingTcpClient(TcpClient& inner) : inner_(inner) {
  inner_.onConnecting = [this] {
    if (onConnecting) onConnecting();
  };
  inner_.onConnect = [this] {
    if (onConnect) onConnect();
  };
  inner_.onDisconnect = [this] {
    if (onDisconnect) onDisconnect();
  };
  inner_.onRead = [this] { readReady(); };
  inner_.onError = [this](int code) {
    if (onError) onError(code);
  };
}

ForwardingTcpClient::~ForwardingTcpClient() {
  inner_.onConnecting = nullptr;
  inner_.onConnect = nullptr;
  inner_.onDisconnect = nullptr;
  inner_.onRead = nullptr;
  inner_.onError = nullptr;
}

void ForwardingTcpClient::readReady() {
  if (onRead) onRead();
}

}  // namespace kv
