// One exchange of a job: a frame out, its reply in, and the verdict on that reply.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "codec/frame_length.h"
#include "clock/clock.h"
#include "clock/read_gap_chunker.h"

namespace kv::engine {

// The window's reply time-out.
constexpr Millis kReplyTimeout = 3000;
// A reply that carries no length ends after this much silence. On the serial link it is the
// link's own read gap: the engine ends a text reply where the link ends its chunk.
constexpr Millis kSerialQuietGap = kReadGap;
// TCP has no read gap; the segments of one reply follow each other within milliseconds, so
// 50 ms of silence ends a reply with a wide margin and adds little to each exchange.
constexpr Millis kTcpQuietGap = 50;

// Sizes a reply from the bytes received so far: modbus::RtuReplyLength,
// modbus::TcpReplyLength, hart::HartReplyLength, or any rule of the same shape.
using LengthRule = std::function<FrameLength(std::string_view received)>;

// A decoder's verdict on a complete reply.
struct Verdict {
  enum class Kind { Good, Garbled, Foreign };
  Kind kind = Kind::Good;
  std::string words;  // what was found, for reports

  static Verdict good(std::string words = {}) { return {Kind::Good, std::move(words)}; }
  // Damaged: cut short, a wrong checksum, a field that does not read.
  static Verdict garbled(std::string words) { return {Kind::Garbled, std::move(words)}; }
  // Well formed, but not the answer to this frame: another slave, command or transaction.
  static Verdict foreign(std::string words) { return {Kind::Foreign, std::move(words)}; }
};

// Judges a complete reply. It keeps what it decodes (in what it captures) only when it finds
// the reply good, so a garbled or foreign reply is never taken for a good one.
using Decode = std::function<Verdict(std::string_view reply)>;

struct Exchange {
  std::string name;   // in words, for reports: "link check", "channel 3 query"
  std::string frame;  // the bytes to send
  // The reply is complete when the rule's length has arrived; while the rule cannot size it,
  // `quietGap` of silence ends it. Without a rule (gateway text) silence alone ends it.
  LengthRule length;
  Millis quietGap = kSerialQuietGap;
  Millis timeout = kReplyTimeout;  // per attempt, from sending the frame
  int retries = 0;                 // the same frame goes out again this often after a time-out
  // The pause before the frame goes out, from the end of the exchange before it: a poll's pace.
  // The link stays the job's meanwhile; bytes that come in the pause are stray.
  Millis delay = 0;
  Decode decode;  // empty: any complete reply is good
};

}  // namespace kv::engine
