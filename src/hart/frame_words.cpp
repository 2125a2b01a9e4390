#include "hart/frame_words.h"

#include "hart/hart_constants.h"

namespace kv::hart {

namespace {

struct RequestParts {
  bool preambles = false;  // at least one, with something after them
  bool request = false;    // a request delimiter
  std::optional<std::uint8_t> command;
};

RequestParts PartsOf(std::string_view frame) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(frame[i]); };
  RequestParts parts;
  std::size_t p = 0;
  while (p < frame.size() && byte(p) == kPreambleByte) ++p;
  if (p == 0 || p >= frame.size()) return parts;
  parts.preambles = true;
  // The command follows the delimiter and the address: 1 byte short, 5 bytes long.
  const bool longFrame = byte(p) == kLongRequestDelimiter;
  parts.request = longFrame || byte(p) == kShortRequestDelimiter;
  const std::size_t commandAt = p + (longFrame ? 6 : 2);
  if (parts.request && commandAt < frame.size()) parts.command = byte(commandAt);
  return parts;
}

}  // namespace

std::optional<std::uint8_t> RequestCommand(std::string_view frame) {
  return PartsOf(frame).command;
}

std::optional<std::string> DescribeFrame(std::string_view frame) {
  const RequestParts parts = PartsOf(frame);
  if (!parts.preambles) return std::nullopt;
  if (!parts.command) return "HART frame";
  return "HART command " + std::to_string(*parts.command);
}

}  // namespace kv::hart
