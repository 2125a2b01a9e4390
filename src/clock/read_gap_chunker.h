// Cuts a stream of received bytes into the chunks the serial link delivers: a chunk ends when
// no byte has come for 100 ms after the last one, or when it holds 2048 bytes.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "clock/clock.h"

namespace kv {

constexpr Millis kReadGap = 100;
constexpr std::size_t kChunkLimit = 2048;

class ReadGapChunker {
 public:
  ReadGapChunker(Clock& clock, std::function<void(const std::string&)> onChunk);
  ~ReadGapChunker();
  ReadGapChunker(const ReadGapChunker&) = delete;
  ReadGapChunker& operator=(const ReadGapChunker&) = delete;

  // Bytes as they arrive; full chunks are delivered at once, the rest after the gap.
  void feed(std::string_view bytes);
  // Drops a partly gathered chunk (the port closed).
  void reset();
  std::size_t pendingBytes() const { return buffer_.size(); }

 private:
  void flush();
  Clock& clock_;
  std::function<void(const std::string&)> onChunk_;
  std::string buffer_;
  Clock::TaskId gapTask_ = 0;
};

}  // namespace kv
