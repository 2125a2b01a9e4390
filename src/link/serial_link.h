// The serial port as the window uses it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace kv {

struct SerialSettings {
  std::string portName;  // "COM1".."COM12", or a device path beginning with "/"
  std::int32_t baudRate = 9600;
  int parity = 0;  // 0 none, 1 odd, 2 even
  bool outXonXoff = false;
  bool inXonXoff = false;
  // Fixed: 8 data bits, 1 stop bit, no hardware flow control, no parity checking.
};

class SerialLink {
 public:
  virtual ~SerialLink() = default;
  // Opens with the settings; throws CommsError with one of the component's texts
  // ("This serial port already opened", "Error opening serial port", ...). On error the port
  // stays closed.
  virtual void open(const SerialSettings& settings) = 0;
  // Closing a closed port does nothing.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Copies and queues the bytes; false without doing anything when closed or empty.
  virtual bool write(const std::string& bytes) = 0;
  // Take effect at once on an open port; a line a device does not have is ignored.
  virtual void setDtr(bool on) = 0;
  virtual void setRts(bool on) = 0;

  // Received bytes as they arrive, before they gather into a chunk: a reader that knows where
  // its reply ends need not wait for the read gap. Every byte comes here first, then in a
  // chunk to onReceive (unless the port closes in between).
  std::function<void(const std::string& bytes)> onBytes;
  // One received chunk: it ends after 100 ms without a byte, or at 2048 bytes.
  std::function<void(const std::string& chunk)> onReceive;
  // The device went away while open (unplugged, far end closed); the port is closed already.
  std::function<void(const std::string& reason)> onLost;
  // A DTR or RTS change the device refused, in words (a pseudo-terminal, or an adapter without
  // modem lines, has no such line). No error: the port stays open and works.
  std::function<void(const std::string& why)> onLineRefused;
};

// "COM1".."COM12" to the device path of this platform; a name beginning with "/" is used as it is.
std::string SerialDevicePath(const std::string& portName);

}  // namespace kv
