// The non-blocking TCP client as the window uses it. Every event comes on the window's thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

class TcpClient {
 public:
  virtual ~TcpClient() = default;

  // Throw SocketError "Can't change value while socket is active" when active and the value
  // differs; an unchanged value is accepted.
  virtual void setAddress(const std::string& address) = 0;
  virtual std::string address() const = 0;
  virtual void setPort(std::int32_t port) = 0;
  virtual std::int32_t port() const = 0;

  // true starts connecting (onConnecting, then onConnect or onError); throws SocketError
  // "No address specified" for an empty address. false disconnects: onDisconnect runs before
  // it returns. Setting the value it already has does nothing.
  virtual void setActive(bool active) = 0;
  virtual bool active() const = 0;
  virtual bool connected() const = 0;

  // Send all bytes; nothing happens when not connected.
  virtual void sendText(const std::string& bytes) = 0;
  virtual void sendBuf(const std::string& bytes) = 0;
  // Everything received so far, at most `max` bytes; the rest stays for the next read.
  virtual std::string receiveText(std::size_t max) = 0;
  virtual std::size_t bytesAvailable() const = 0;

  std::function<void()> onConnecting;
  std::function<void()> onConnect;
  std::function<void()> onDisconnect;
  std::function<void()> onRead;                // only when bytes are waiting
  std::function<void(int errorCode)> onError;  // the system's error number
};

}  // namespace kv
