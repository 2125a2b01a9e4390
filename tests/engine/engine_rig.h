// The engine on the manual clock with a wire played by the test: frames sent are recorded with
// their time, replies arrive at the times a test gives, and every result, report and stray
// byte is kept. The exchanges are built the way the jobs build them, from the protocol
// libraries' frame builders, length rules and reply checks.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/exchange_engine.h"
#include "hart/hart_frames.h"
#include "hart/reply_check.h"
#include "hart/reply_length.h"
#include "clock/manual_clock.h"
#include "modbus/read_request.h"
#include "modbus/reply_check.h"
#include "modbus/reply_length.h"
#include "support/hex_bytes.h"

namespace kv::engine::test {

using kv::test::FromHex;
using kv::test::Hex;
using kv::test::WithModbusCrc;

// ---- Exchanges ------------------------------------------------------------------------------

// Read holding registers: well formed is good; another slave, function or transaction is
// foreign; anything else found wrong is garbled.
inline Decode ModbusDecode(const std::string& frame) {
  const modbus::ReadRequest request = *modbus::ParseReadRequest(frame);
  return [request](std::string_view reply) {
    const modbus::ReadReplyCheck check = modbus::CheckReadReply(request, reply);
    if (check.wellFormed()) return Verdict::good(check.framing);
    for (const auto finding : {modbus::Finding::UnitMismatch, modbus::Finding::FunctionMismatch,
                               modbus::Finding::TransactionMismatch})
      if (check.has(finding)) return Verdict::foreign(check.problems.front().words);
    return Verdict::garbled(check.problems.front().words);
  };
}

// Slave 1, one register from address 0: the reply is 01 03 02 hi lo and its CRC.
inline Exchange RtuRead(std::string name = "MODBUS read", int retries = 0) {
  Exchange e;
  e.name = std::move(name);
  e.frame = modbus::RtuReadRequest(1, 0, 1);
  e.length = modbus::RtuReplyLength;
  e.retries = retries;
  e.decode = ModbusDecode(e.frame);
  return e;
}

inline Exchange TcpRead(std::string name = "MODBUS read") {
  Exchange e;
  e.name = std::move(name);
  e.frame = modbus::TcpReadRequest(1, 0, 1);
  e.length = modbus::TcpReplyLength;
  e.quietGap = kTcpQuietGap;
  e.decode = ModbusDecode(e.frame);
  return e;
}

// HART command 0 through the gateway: a frame found, complete, with a right checksum and for
// command 0 is good; a reply to another command is foreign.
inline Exchange HartCommand0() {
  Exchange e;
  e.name = "HART command 0";
  e.frame = hart::Command0Frame(4, true);
  e.length = hart::HartReplyLength;
  e.decode = [](std::string_view reply) {
    const hart::HartReplyCheck check = hart::CheckHartReply(reply, 0);
    if (!check.found || check.countShort || check.checksum != hart::ChecksumVerdict::Right)
      return Verdict::garbled(check.notes.empty() ? check.byteCountWords : check.notes.front());
    if (check.command != 0) return Verdict::foreign(check.notes.front());
    return Verdict::good(check.responseWords);
  };
  return e;
}

// The link check: gateway text without a length; "QV:" makes it good.
inline Exchange LinkCheck(Millis quietGap = kSerialQuietGap) {
  Exchange e;
  e.name = "link check";
  e.frame = "PPPPPP#VAR#";
  e.quietGap = quietGap;
  e.decode = [](std::string_view reply) {
    if (reply.find("QV:") == std::string_view::npos) return Verdict::foreign("no \"QV:\"");
    return Verdict::good(std::string(reply));
  };
  return e;
}

// ---- Replies ----------------------------------------------------------------------------------

inline std::string RtuReply(const std::string& hexWithoutCrc) {
  return FromHex(WithModbusCrc(hexWithoutCrc));
}
// Register 0 holds 0x002A.
inline const std::string kRtuGood = RtuReply("01 03 02 00 2A");
inline const std::string kTcpGood = FromHex("00 01 00 00 00 05 01 03 02 00 2A");

// The reply to HART command 0: five preambles, then the frame and its checksum.
inline std::string HartReply(const std::string& hexFromDelimiter) {
  const std::string frame = FromHex(hexFromDelimiter);
  return std::string(5, '\xFF') + frame + static_cast<char>(hart::Checksum(frame));
}
inline const std::string kHartGood =
    HartReply("06 80 00 0E 00 00 FE 26 06 05 05 01 02 03 01 02 03 00");

// ---- The rig ----------------------------------------------------------------------------------

struct Sent {
  Millis at;
  std::string frame;
  friend bool operator==(const Sent&, const Sent&) = default;
};

class EngineRig {
 public:
  EngineRig() {
    engine->setTransmit([this](const std::string& frame) {
      if (!linkTakes) return false;
      sent.push_back({clock.now(), frame});
      return true;
    });
    engine->onStray = [this](const std::string& bytes) { strays.push_back(bytes); };
  }

  // Bytes arrive at `at` ms on the clock (tasks due at the same time run in the order given).
  void arriveAt(Millis at, std::string bytes) {
    clock.callAfter(at - clock.now(), [this, bytes = std::move(bytes)] {
      if (engine) engine->received(bytes);
    });
  }

  // Starts a job that reports into the rig; the test's own callbacks, when given, run after.
  bool start(Sequencer next, StopPolicy policy = {}, std::string name = "job") {
    Job job;
    job.name = std::move(name);
    job.next = std::move(next);
    job.policy = policy;
    job.onResult = [this](const ExchangeResult& result) {
      results.push_back(result);
      if (afterResult) afterResult(result);
    };
    job.onDone = [this](const JobReport& done) {
      report = done;
      if (afterDone) afterDone(done);
    };
    return engine->start(std::move(job));
  }
  bool start(std::vector<Exchange> exchanges, StopPolicy policy = {}) {
    return start(InOrder(std::move(exchanges)), policy);
  }

  std::vector<std::string> framesSent() const {
    std::vector<std::string> frames;
    for (const Sent& s : sent) frames.push_back(s.frame);
    return frames;
  }

  ManualClock clock;
  std::unique_ptr<ExchangeEngine> engine = std::make_unique<ExchangeEngine>(clock);
  bool linkTakes = true;
  std::vector<Sent> sent;
  std::vector<ExchangeResult> results;
  std::optional<JobReport> report;
  std::vector<std::string> strays;
  std::function<void(const ExchangeResult&)> afterResult;
  std::function<void(const JobReport&)> afterDone;
};

}  // namespace kv::engine::test
