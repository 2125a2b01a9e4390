// The serial read-gap chunker on virtual time, driven by a script of steps. Each step is
//   delay  (1 byte, ms; times 16 with flag 0x40)
//   flags  (1 byte: 0x0F repeat count - 1, 0x10 reset first, 0x20 reset from the next delivery)
//   length (1 byte) and that many bytes, fed `repeat` times over in one piece.
// The clock moves by the delay, then the bytes are fed. At the end the last gap passes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "checks/byte_reader.h"
#include "checks/chunk_invariants.h"
#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "clock/manual_clock.h"
#include "clock/read_gap_chunker.h"

namespace {

constexpr std::uint8_t kRepeatMask = 0x0F;
constexpr std::uint8_t kResetFirst = 0x10;
constexpr std::uint8_t kResetOnDelivery = 0x20;
constexpr std::uint8_t kLongDelay = 0x40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  const ExactCopy script(input);
  ByteReader reader(script.view());

  kv::ManualClock clock;
  ChunkLedger ledger(kv::kChunkLimit, kv::kReadGap);
  kv::ReadGapChunker* self = nullptr;
  bool resetOnDelivery = false;
  kv::ReadGapChunker chunker(clock, [&](const std::string& chunk) {
    // The exact size on the heap, so that a read past the chunk's end is caught.
    const ExactCopy copy(chunk);
    ledger.delivered(clock.now(), copy.view());
    if (resetOnDelivery) {
      // The port closes while the chunk is handed over.
      resetOnDelivery = false;
      ledger.resetting(self->pendingBytes());
      self->reset();
    }
  });
  self = &chunker;

  while (!reader.empty()) {
    const std::uint8_t delay = reader.u8();
    const std::uint8_t flags = reader.u8();
    const std::string_view piece = reader.bytes(reader.u8());
    clock.advance(flags & kLongDelay ? 16 * kv::Millis{delay} : kv::Millis{delay});
    ledger.quiet(clock.now(), chunker.pendingBytes());
    if (flags & kResetFirst) {
      ledger.resetting(chunker.pendingBytes());
      chunker.reset();
    }
    resetOnDelivery = resetOnDelivery || (flags & kResetOnDelivery) != 0;
    std::string bytes;
    for (int i = 0; i <= (flags & kRepeatMask); ++i) bytes.append(piece);
    const ExactCopy fed(bytes);
    ledger.feeding(clock.now(), fed.view());
    chunker.feed(fed.view());
    ledger.fed(chunker.pendingBytes());
    AbortOn(ledger.violations(), "ReadGapChunker", input);
  }
  resetOnDelivery = false;
  clock.advance(kv::kReadGap);
  ledger.quiet(clock.now(), chunker.pendingBytes());
  ledger.finished(chunker.pendingBytes());
  AbortOn(ledger.violations(), "ReadGapChunker", input);
  return 0;
}
