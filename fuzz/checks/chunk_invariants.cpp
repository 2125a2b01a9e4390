/*
 * Checks a chunker against a ledger kept alongside it. expected_ gathers every byte fed and
 * delivered_ every chunk, and each hook compares the chunker's reported pending count with their
 * difference. Calls follow the chunker: feeding and fed around each feed, delivered from its
 * callback, resetting before a reset, quiet after the clock moves, and finished at the end. Each
 * failed rule is added to violations_ and checking goes on.
 */
#include "checks/chunk_invariants.h"

namespace kv::fuzz {

namespace {

std::string Num(std::int64_t value) { return std::to_string(value); }

}  // namespace

void ChunkLedger::feeding(Millis now, std::string_view bytes) {
  inFeed_ = true;
  if (bytes.empty()) return;  // an empty read is no byte: the silence goes on
  anyByte_ = true;
  lastByte_ = now;
  expected_.append(bytes);
}

void ChunkLedger::fed(std::size_t pendingBytes) {
  inFeed_ = false;
  holds(pendingBytes, "after a feed");
  Expect(violations_, pendingBytes < limit_, "a full chunk's worth is held back after a feed");
}

void ChunkLedger::delivered(Millis now, std::string_view chunk) {
  Expect(violations_, !chunk.empty(), "an empty chunk was delivered");
  Expect(violations_, chunk.size() <= limit_,
         "a chunk of " + Num(static_cast<std::int64_t>(chunk.size())) + " bytes is over the limit");
  if (inFeed_) {
    Expect(violations_, chunk.size() == limit_,
           "a chunk of " + Num(static_cast<std::int64_t>(chunk.size())) +
               " bytes was cut while bytes came in");
  } else {
    // Outside a feed, a chunk may only end once at least gap has passed since the last byte;
    // before any byte it always fails.
    Expect(violations_, anyByte_ && now - lastByte_ >= gap_,
           "a chunk ended after " + Num(now - lastByte_) + " ms of silence");
  }
  const std::size_t at = delivered_.size();
  delivered_.append(chunk);
  // Example: with 5 bytes already delivered, a 3-byte chunk must equal expected_ bytes 5 to 7.
  Expect(violations_,
         expected_.compare(at, chunk.size(), chunk) == 0 && delivered_.size() <= expected_.size(),
         "the chunk at stream offset " + Num(static_cast<std::int64_t>(at)) +
             " is not the bytes fed there (lost, repeated or out of order)");
}

void ChunkLedger::resetting(std::size_t pendingBytes) {
  holds(pendingBytes, "before a reset");
  // Trims expected_ back to what was delivered, so the dropped bytes are no longer owed; 10 fed
  // and 6 delivered leaves expected_ at 6.
  if (delivered_.size() <= expected_.size()) expected_.resize(delivered_.size());
}

void ChunkLedger::quiet(Millis now, std::size_t pendingBytes) {
  holds(pendingBytes, "after time passed");
  if (anyByte_ && now - lastByte_ >= gap_) {
    Expect(violations_, pendingBytes == 0,
           Num(static_cast<std::int64_t>(pendingBytes)) + " bytes still held after " +
               Num(now - lastByte_) + " ms of silence");
  }
}

void ChunkLedger::finished(std::size_t pendingBytes) {
  Expect(violations_, pendingBytes == 0, "bytes still held at the end");
  Expect(violations_, delivered_ == expected_,
         "the chunks end to end (" + Num(static_cast<std::int64_t>(delivered_.size())) +
             " bytes) are not the bytes fed (" + Num(static_cast<std::int64_t>(expected_.size())) +
             " bytes)");
}

// What the chunker says it holds is exactly what was fed and not yet delivered.
void ChunkLedger::holds(std::size_t pendingBytes, const char* when) {
  // Checked first so that the unsigned difference below cannot wrap.
  const bool sound = delivered_.size() <= expected_.size();
  Expect(violations_, sound && expected_.size() - delivered_.size() == pendingBytes,
         std::string("the chunker holds ") + Num(static_cast<std::int64_t>(pendingBytes)) +
             " bytes " + when + ", " +
             Num(static_cast<std::int64_t>(expected_.size()) -
                 static_cast<std::int64_t>(delivered_.size())) +
             " were fed and not delivered");
}

}  // namespace kv::fuzz
