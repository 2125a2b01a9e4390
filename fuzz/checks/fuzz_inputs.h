// How the harnesses cut their input into arguments. The replay and the reply sweep read
// the corpus files through the same functions. Every part that is decoded as a reply is the
// tail of the input, so it ends where the input ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// First byte: the cap (0..255); the rest: the hex text.
struct CappedText {
  std::size_t cap = 0;
  std::string_view text;
};
CappedText SplitCappedText(std::string_view input);

// First byte: the pattern length (its value mod 8); then the pattern; the rest: the reply.
struct PatternAndReply {
  std::string_view pattern;
  std::string_view reply;
};
PatternAndReply SplitPatternAndReply(std::string_view input);

// First byte: the current instrument type as a signed byte (-128..127); the rest: the reply.
struct TypedReply {
  int currentInstrumentType = -1;
  std::string_view reply;
};
TypedReply SplitTypedReply(std::string_view input);

}  // namespace kv::fuzz
