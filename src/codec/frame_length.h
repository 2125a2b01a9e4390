// What the bytes received so far tell about where a frame ends. Each protocol library has a
// reader that fills it from its own framing (a length field, a byte count); a receiver uses it
// to take a reply the moment its last byte arrives instead of waiting for silence.
#pragma once
#include <cstddef>

namespace kv {

struct FrameLength {
  enum class State {
    NeedMore,  // the bytes so far fit the frame but do not yet tell its length
    Known,     // the frame is `bytes` long, counted from the first byte received
    Unknown,   // the bytes do not have the frame's shape: its length cannot be told
  };
  State state = State::NeedMore;
  std::size_t bytes = 0;

  static constexpr FrameLength needMore() { return {State::NeedMore, 0}; }
  static constexpr FrameLength known(std::size_t bytes) { return {State::Known, bytes}; }
  static constexpr FrameLength unknown() { return {State::Unknown, 0}; }

  friend constexpr bool operator==(const FrameLength&, const FrameLength&) = default;
};

}  // namespace kv
