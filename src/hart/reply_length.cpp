/*
 * Sizes a HART reply from its first bytes. It finds the first preamble that is followed by a reply
 * delimiter. It then adds the byte count and the checksum to the byte count's position.
 */
#include "hart/reply_length.h"

#include <algorithm>
#include <cstdint>

#include "hart/hart_constants.h"

namespace kv::hart {
namespace {

std::uint8_t At(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

bool IsReplyDelimiter(std::uint8_t byte) {
  return byte == kShortReplyDelimiter || byte == kLongReplyDelimiter;
}

}  // namespace

FrameLength HartReplyLength(std::string_view received) {
  std::size_t delimiterAt = 0;
  bool found = false;
  for (std::size_t i = 1; i < received.size() && !found; ++i)
    if (At(received, i - 1) == kPreambleByte && IsReplyDelimiter(At(received, i))) {
      delimiterAt = i;
      found = true;
    }
  if (!found) {
    // An empty buffer also counts as only preambles, so it asks for more.
    const bool onlyPreambles = std::all_of(received.begin(), received.end(), [](char c) {
      return static_cast<std::uint8_t>(c) == kPreambleByte;
    });
    return onlyPreambles ? FrameLength::needMore() : FrameLength::unknown();
  }
  const std::size_t address =
      At(received, delimiterAt) == kLongReplyDelimiter ? kLongAddressSize : kShortAddressSize;
  const std::size_t countAt = delimiterAt + address + 2;  // after the address and the command
  if (countAt >= received.size()) return FrameLength::needMore();
  // With a long delimiter at index 5 and a kLongAddressSize of 5, the count sits at index 12; a
  // count of 4 gives 12 + 1 + 4 + 1 = 18 bytes.
  return FrameLength::known(countAt + 1 + At(received, countAt) + 1);  // data, then the checksum
}

}  // namespace kv::hart
