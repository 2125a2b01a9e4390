/*
 * Splits one fuzz input into a leading control byte and the bytes after it; an empty input gives 0
 * (or -1 for the type) and an empty rest.
 */
#include "checks/fuzz_inputs.h"

#include <algorithm>

namespace kv::fuzz {

namespace {

unsigned FirstByte(std::string_view input) {
  return input.empty() ? 0 : static_cast<unsigned char>(input[0]);
}

std::string_view Rest(std::string_view input) { return input.empty() ? input : input.substr(1); }

}  // namespace

CappedText SplitCappedText(std::string_view input) { return {FirstByte(input), Rest(input)}; }

PatternAndReply SplitPatternAndReply(std::string_view input) {
  const std::string_view rest = Rest(input);
  // The length is the first byte mod 8, capped by what follows: 0x0B gives 3.
  const std::size_t length = std::min<std::size_t>(FirstByte(input) % 8, rest.size());
  return {rest.substr(0, length), rest.substr(length)};
}

TypedReply SplitTypedReply(std::string_view input) {
  if (input.empty()) return {};
  return {static_cast<signed char>(input[0]), Rest(input)};
}

}  // namespace kv::fuzz
