/*
 * Tests a chunker that collects fed bytes and hands them to its receiver as one chunk. It does so
 * once the clock has gone 100 ms without a new byte, or at once whenever 2048 bytes have gathered.
 * A ManualClock drives the gap, so each case places arrivals at exact milliseconds and checks the
 * time every chunk is delivered.
 */
#include "clock/read_gap_chunker.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "clock/manual_clock.h"

namespace kv {
namespace {

using Timed = std::vector<std::pair<Millis, std::string>>;

// Letters cycle through 26 starting at `first`, so slices taken at different offsets differ and a
// wrong cut point shows in the comparison.
std::string Pattern(std::size_t n, char first = 'a') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i % 26));
  return s;
}

struct ChunkCase {
  std::string name;
  Timed arrivals;  // bytes as they come, with their time
  Timed chunks;    // chunks as they must be delivered, with their time
};

// Lets gtest name a failing case by its name rather than by a byte dump of the struct.
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

class ReadGapChunking : public ::testing::TestWithParam<ChunkCase> {};

// Each arrival first moves the clock to its time, then feeds. The final advance of 1000 lets any
// open gap run out, and zero pending bytes shows nothing was left buffered.
TEST_P(ReadGapChunking, CutsWhereTheGapOrTheSizeSays) {
  ManualClock clock;
  Timed chunks;
  ReadGapChunker chunker(clock, [&](const std::string& c) { chunks.emplace_back(clock.now(), c); });
  for (const auto& [at, bytes] : GetParam().arrivals) {
    clock.advance(at - clock.now());
    chunker.feed(bytes);
  }
  clock.advance(1000);
  EXPECT_EQ(chunks, GetParam().chunks);
  EXPECT_EQ(chunker.pendingBytes(), 0u);
}

const std::string kBig = Pattern(5000);

// In GapCountsFromTheLastByte each arrival restarts the gap, so delivery is at 159+100=259. In
// CutCountsBytesAcrossArrivals the 100 bytes at 50 bring the total to 2100, so 2048 go out at 50
// and the 52 left wait for the gap until 150.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadGapChunking,
    ::testing::Values(
        ChunkCase{"OneBurst", {{0, "QV:1.0"}}, {{100, "QV:1.0"}}},
        ChunkCase{
            "GapCountsFromTheLastByte", {{0, "ab"}, {60, "cd"}, {159, "ef"}}, {{259, "abcdef"}}},
        ChunkCase{
            "GapOfExactly100EndsTheChunk", {{0, "ab"}, {100, "cd"}}, {{100, "ab"}, {200, "cd"}}},
        ChunkCase{"ReplyInTwoChunks150Apart",
                  {{0, "QX BA1:3"}, {150, "MD:1 ADR:001"}},
                  {{100, "QX BA1:3"}, {250, "MD:1 ADR:001"}}},
        ChunkCase{
            "CutAt2048Bytes",
            {{0, kBig}},
            {{0, kBig.substr(0, 2048)}, {0, kBig.substr(2048, 2048)}, {100, kBig.substr(4096)}}},
        ChunkCase{"CutCountsBytesAcrossArrivals",
                  {{0, kBig.substr(0, 2000)}, {50, kBig.substr(2000, 100)}},
                  {{50, kBig.substr(0, 2048)}, {150, kBig.substr(2048, 52)}}},
        ChunkCase{"ZeroBytesAreData",
                  {{0, std::string("\x00\x01\x00", 3)}},
                  {{100, std::string("\x00\x01\x00", 3)}}}),
    [](const auto& info) { return info.param.name; });

// 50 ms after "stale" is short of the gap, so reset drops it undelivered; "fresh" then gets a full
// gap of its own.
TEST(ReadGapChunker, ResetDropsAPartChunk) {
  ManualClock clock;
  std::vector<std::string> chunks;
  ReadGapChunker chunker(clock, [&](const std::string& c) { chunks.push_back(c); });
  chunker.feed("stale");
  clock.advance(50);
  chunker.reset();
  clock.advance(50);
  chunker.feed("fresh");
  clock.advance(200);
  EXPECT_EQ(chunks, std::vector<std::string>{"fresh"});
}

// The receiver resets while the first full 2048-byte chunk of 5000 is delivered. The rest is then
// neither cut into further chunks nor delivered later by the gap.
TEST(ReadGapChunker, AReceiverThatResetsDuringAFullChunkStopsTheRest) {
  ManualClock clock;
  std::vector<std::string> chunks;
  ReadGapChunker* self = nullptr;
  ReadGapChunker chunker(clock, [&](const std::string& c) {
    chunks.push_back(c);
    self->reset();  // e.g. the handler closes the port
  });
  self = &chunker;
  chunker.feed(Pattern(5000));
  clock.advance(200);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].size(), kChunkLimit);
}

}  // namespace
}  // namespace kv
