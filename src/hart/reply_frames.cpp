/*
 * Builds a long-frame reply as an instrument sends it: preambles, then a body of delimiter,
 * address, command, byte count, response code, device status and data, then a checksum taken over
 * the body alone.
 */
#include "hart/reply_frames.h"

#include <algorithm>

#include "hart/hart_constants.h"
#include "hart/hart_frames.h"

namespace kv::hart {
namespace {

constexpr std::size_t kStatusBytes = 2;

}  // namespace

std::string LongReplyFrame(int preambleCount, const LongAddress& address, std::uint8_t command,
                           std::uint8_t responseCode, std::uint8_t deviceStatus,
                           std::string_view data) {
  // Data is capped so that the byte count, which is the data size plus two, stays within
  // kMaxByteCount: 3 data bytes give a count of 5.
  const std::string_view sent = data.substr(0, kMaxByteCount - kStatusBytes);
  std::string body(1, static_cast<char>(kLongReplyDelimiter));
  for (std::uint8_t b : address) body.push_back(static_cast<char>(b));
  body.push_back(static_cast<char>(command));
  body.push_back(static_cast<char>(sent.size() + kStatusBytes));
  body.push_back(static_cast<char>(responseCode));
  body.push_back(static_cast<char>(deviceStatus));
  body.append(sent);
  std::string frame(static_cast<std::size_t>(std::clamp(preambleCount, 1, 255)),
                    static_cast<char>(kPreambleByte));
  frame += body;
  frame.push_back(static_cast<char>(Checksum(body)));
  return frame;
}

}  // namespace kv::hart
