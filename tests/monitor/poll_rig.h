// A gateway's MODBUS side played by a test under the exchange engine, on the manual clock: each
// read is answered `turnaround` ms after it went out, by default with its registers (register a
// holds 0x100 * a + 1) in one piece; a test may answer otherwise, or in pieces. Replies are built
// here from the protocol as written, not by the library under test.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/exchange_engine.h"
#include "jobs/link_kind.h"
#include "jobs/modbus_job.h"
#include "clock/manual_clock.h"
#include "monitor/poll_job.h"
#include "support/hex_bytes.h"

namespace kv::monitor::test {

inline std::uint16_t RegisterAt(int address) {
  return static_cast<std::uint16_t>(0x100 * address + 1);
}

inline int Uint16Of(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) << 8 | static_cast<std::uint8_t>(bytes[at + 1]);
}

// The reply with the registers a request asks for, or with `exception` for it.
inline std::string ReplyTo(const std::string& frame, std::optional<int> exception = {}) {
  const bool tcp = frame.size() == 12;
  const std::size_t pdu = tcp ? 7 : 1;
  const int start = Uint16Of(frame, pdu + 1);
  const int count = Uint16Of(frame, pdu + 3);
  std::string body =
      exception ? kv::test::Bytes({0x83, *exception}) : kv::test::Bytes({0x03, 2 * count});
  for (int a = start; !exception && a < start + count; ++a) {
    body += static_cast<char>(RegisterAt(a) >> 8);
    body += static_cast<char>(RegisterAt(a) & 0xFF);
  }
  if (!tcp) {
    const std::string unit(1, frame[0]);
    return kv::test::FromHex(kv::test::WithModbusCrc(kv::test::Hex(unit + body)));
  }
  std::string mbap = frame.substr(0, 4);
  mbap += static_cast<char>((body.size() + 1) >> 8);
  mbap += static_cast<char>((body.size() + 1) & 0xFF);
  return mbap + frame[6] + body;
}

class PollRig {
 public:
  struct Sent {
    Millis at;
    std::string frame;
  };
  // The pieces that answer a frame, each `pieceGap` ms after the one before; none: silence.
  using Answer = std::function<std::vector<std::string>(const std::string& frame)>;

  explicit PollRig(jobs::LinkKind link) : link(link) {
    engine.setTransmit([this](const std::string& frame) {
      sent.push_back({clock.now(), frame});
      std::vector<std::string> pieces = answer(frame);
      Millis at = turnaround;  // the answer may have changed it
      for (std::string& piece : pieces) {
        clock.callAfter(at, [this, piece] { engine.received(piece); });
        at += pieceGap;
      }
      return true;
    });
  }

  void start(const PollSetup& setup) {
    engine.start(PollJob(
        link, setup, ids, clock, [this](const Poll& poll) { polls.push_back(poll); },
        [this](const engine::JobReport& r) { report = r; }));
  }

  std::vector<Millis> sendTimes() const {
    std::vector<Millis> times;
    for (const Sent& s : sent) times.push_back(s.at);
    return times;
  }

  jobs::LinkKind link;
  Millis turnaround = 10;
  Millis pieceGap = 5;
  Answer answer = [](const std::string& frame) { return std::vector<std::string>{ReplyTo(frame)}; };
  ManualClock clock;
  engine::ExchangeEngine engine{clock};
  jobs::TransactionIds ids;
  std::vector<Sent> sent;
  std::vector<Poll> polls;
  std::optional<engine::JobReport> report;
};

}  // namespace kv::monitor::test
