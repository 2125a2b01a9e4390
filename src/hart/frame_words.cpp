#include "hart/frame_words.h"

#include "hart/hart_constants.h"

namespace kv::hart {

std::optional<std::string> DescribeFrame(std::string_view frame) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(frame[i]); };
  std::size_t p = 0;
  while (p < frame.size() && byte(p) == kPreambleByte) ++p;
  if (p == 0 || p >= frame.size()) return std::nullopt;
  // The command follows the delimiter and the address: 1 byte short, 5 bytes long.
  const bool longFrame = byte(p) == kLongRequestDelimiter;
  const std::size_t commandAt = p + (longFrame ? 6 : 2);
  if ((byte(p) != kShortRequestDelimiter && !longFrame) || commandAt >= frame.size())
    return "HART frame";
  return "HART command " + std::to_string(byte(commandAt));
}

}  // namespace kv::hart
