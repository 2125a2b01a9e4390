// The baseline the window's design avoids: an intake that holds the window's thread while it
// waits for the rest of a reply. These stubs wrap a link and sleep on the receiving thread
// before each reply reaches the window.
#pragma once
#include <string>

#include "clock/clock.h"
#include "link/forwarding_links.h"

namespace kv::bench {

class HoldingSerialLink : public ForwardingSerialLink {
 public:
  HoldingSerialLink(SerialLink& inner, Millis hold) : ForwardingSerialLink(inner), hold_(hold) {}

 private:
  void received(const std::string& chunk) override;

  Millis hold_;
};

class HoldingTcpClient : public ForwardingTcpClient {
 public:
  HoldingTcpClient(TcpClient& inner, Millis hold) : ForwardingTcpClient(inner), hold_(hold) {}

 private:
  void readReady() override;

  Millis hold_;
};

}  // namespace kv::bench
