// The rules a read-gap chunker keeps, checked as bytes go in and chunks come out: every chunk
// holds 1..limit bytes; the chunks, end to end, are the bytes fed in their order with nothing
// lost or repeated (only a reset drops what is not delivered yet); a chunk ends either at a full
// cut made while bytes are fed, or after at least `gap` ms without a byte; and no byte waits
// longer than that silence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks/violations.h"

namespace kv::fuzz {

class ChunkLedger {
 public:
  using Millis = std::int64_t;

  ChunkLedger(std::size_t limit, Millis gap) : limit_(limit), gap_(gap) {}

  // Around each call of the chunker's feed.
  void feeding(Millis now, std::string_view bytes);
  void fed(std::size_t pendingBytes);
  // From the chunker's delivery callback.
  void delivered(Millis now, std::string_view chunk);
  // Just before a reset: what the chunker still holds is dropped by design.
  void resetting(std::size_t pendingBytes);
  // After the clock moved on: bytes older than the gap must have gone out.
  void quiet(Millis now, std::size_t pendingBytes);
  // At the end, once the last gap has passed: everything fed was delivered.
  void finished(std::size_t pendingBytes);

  const Violations& violations() const { return violations_; }

 private:
  void holds(std::size_t pendingBytes, const char* when);

  std::size_t limit_;
  Millis gap_;
  bool inFeed_ = false;
  bool anyByte_ = false;
  Millis lastByte_ = 0;
  std::string expected_;   // every byte fed, less those dropped by a reset
  std::string delivered_;  // every chunk, end to end
  Violations violations_;
};

}  // namespace kv::fuzz
