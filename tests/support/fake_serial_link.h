// A serial link without a device: records what the window does with it and lets a test deliver
// chunks, fail the open and lose the device.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "link/serial_link.h"

namespace kv::test {

class FakeSerialLink : public SerialLink {
 public:
  void open(const SerialSettings& settings) override;
  void close() override;
  bool isOpen() const override { return open_; }
  bool write(const std::string& bytes) override;
  void setDtr(bool on) override { dtr = on; }
  void setRts(bool on) override { rts = on; }

  // The next opens throw CommsError with this text until it is reset.
  std::optional<std::string> failOpenWith;
  // Runs onReceive with the chunk, as the reader would.
  void deliver(const std::string& chunk);
  // The device goes away: the port closes, then onLost runs.
  void lose(const std::string& reason);

  std::vector<SerialSettings> opens;  // every open attempt, failed ones included
  int closeCalls = 0;
  std::vector<std::string> writes;    // accepted writes only
  std::optional<bool> dtr;            // unset until the window sets the line
  std::optional<bool> rts;

 private:
  bool open_ = false;
};

}  // namespace kv::test
