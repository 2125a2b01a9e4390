// A serial link without a device: records what the window does with it and lets a test deliver
// chunks, fail the open and lose the device.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "clock/read_gap_chunker.h"
#include "link/serial_link.h"

namespace kv::test {

class FakeSerialLink : public SerialLink {
 public:
  // With a clock, arrive() gathers bytes into chunks after the read gap, as the real link does.
  explicit FakeSerialLink(Clock* clock = nullptr);

  void open(const SerialSettings& settings) override;
  void close() override;
  bool isOpen() const override { return open_; }
  bool write(const std::string& bytes) override;
  void setDtr(bool on) override { dtr = on; }
  void setRts(bool on) override { rts = on; }

  // The next opens throw CommsError with this text until it is reset.
  std::optional<std::string> failOpenWith;
  std::string failOpenReason;   // the system's words that come with it
  bool failOpenDenied = false;  // the account may not open the device
  std::string failOpenPort;     // when set, only this port fails
  // One read that ended in the gap: onBytes, then onReceive with the same bytes.
  void deliver(const std::string& chunk);
  // Needs the clock: bytes come off the wire (onBytes now); they reach onReceive in a chunk
  // once the read gap has passed without more. Closing the port drops a chunk not yet out.
  void arrive(const std::string& bytes);
  // The device goes away: the port closes, then onLost runs.
  void lose(const std::string& reason);

  std::vector<SerialSettings> opens;  // every open attempt, failed ones included
  int closeCalls = 0;
  std::vector<std::string> writes;  // accepted writes only
  std::optional<bool> dtr;          // unset until the window sets the line
  std::optional<bool> rts;

 private:
  bool open_ = false;
  std::unique_ptr<ReadGapChunker> chunker_;
};

}  // namespace kv::test
