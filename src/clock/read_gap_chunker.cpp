/*
 * Gathers received bytes, delivers each full 2048-byte chunk at once, and keeps one clock task
 * that delivers the rest once the read gap passes with no new bytes.
 */
#include "clock/read_gap_chunker.h"

#include <utility>

namespace kv {

ReadGapChunker::ReadGapChunker(Clock& clock, std::function<void(const std::string&)> onChunk)
    : clock_(clock), onChunk_(std::move(onChunk)) {}

ReadGapChunker::~ReadGapChunker() { clock_.cancel(gapTask_); }

void ReadGapChunker::feed(std::string_view bytes) {
  if (bytes.empty()) return;
  // Each arrival restarts the gap: the pending flush is cancelled and scheduled again below.
  clock_.cancel(gapTask_);
  gapTask_ = 0;
  buffer_.append(bytes);
  while (buffer_.size() >= kChunkLimit) {
    std::string chunk = buffer_.substr(0, kChunkLimit);
    buffer_.erase(0, kChunkLimit);
    onChunk_(chunk);  // may reset() us (the port closed): the loop then ends
  }
  if (!buffer_.empty() && gapTask_ == 0) gapTask_ = clock_.callAfter(kReadGap, [this] { flush(); });
}

void ReadGapChunker::reset() {
  clock_.cancel(gapTask_);
  gapTask_ = 0;
  buffer_.clear();
}

void ReadGapChunker::flush() {
  gapTask_ = 0;
  // The buffer is emptied before the callback, so bytes fed from inside it begin a new chunk.
  std::string chunk = std::exchange(buffer_, std::string());
  if (!chunk.empty()) onChunk_(chunk);
}

}  // namespace kv
