// The serial line's own pace, for a pseudo-terminal that has none: at a chosen baud rate each
// byte takes 10 bit times (start, 8 data, stop), a request is over when its last byte is, and
// the reply's first byte starts a fixed turnaround later. A request is taken as complete after
// the silence a MODBUS RTU slave waits for: 3.5 byte times, and at least 1.75 ms.
#pragma once
#include <cstddef>
#include <vector>

namespace kv::sim {

struct WirePace {
  int baud = 0;             // 0: no pacing
  double turnaroundMs = 0;  // from the request's last byte to the reply's first

  bool paced() const { return baud > 0; }
  double byteMs() const;
  double silenceMs() const;
  // When each byte of the reply has wholly arrived, in ms from the request's first byte: the
  // request's bytes, the turnaround, then the reply's bytes one after the other.
  std::vector<double> replyByteTimes(std::size_t requestBytes, std::size_t replyBytes) const;
  // The request's bytes, the turnaround and the reply's bytes: one exchange on the wire.
  double exchangeMs(std::size_t requestBytes, std::size_t replyBytes) const;
};

}  // namespace kv::sim
