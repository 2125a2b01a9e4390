/*
 * Names a command frame by comparing it with the two fixed system frames, then testing the
 * channel-query, set-command and factory prefixes in that order, and returns nothing when none
 * fits.
 */
#include "gateway/frame_words.h"

#include "gateway/system_frames.h"

namespace kv::gw {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The set-command keywords and what they set.
std::string SetCommandWords(std::string_view rest) {
  static const struct {
    std::string_view keyword;
    const char* meaning;
  } kKeywords[] = {
      {"BA1", "RS485 baud rate and parity"},
      {"MD", "working mode"},
      {"ADR", "slave address"},
      {"JTM", "polling interval"},
      {"RESET", "parameter initialisation"},
      {"YB", "hidden setting"},
      {"HART", "channel basic settings"},
      {"DFOT", "data formats"},
      {"XISH", "coefficients"},
      {"MDBS", "data parsing format"},
      {"CAMD", "custom read command"},
      {"MCS", "channel test"},
      {"HCS", "transparent-mode channel"},
  };
  for (const auto& k : kKeywords)
    if (StartsWith(rest, k.keyword))
      return "set command " + std::string(k.keyword) + " (" + k.meaning + ")";
  // Text after "QQS#" that starts with none of the keywords still counts as a set command, only
  // without a meaning.
  return "set command";
}

}  // namespace

std::optional<std::string> DescribeFrame(std::string_view frame) {
  if (frame == LinkCheckFrame()) return "link check";
  if (frame == SystemQueryFrame()) return "system query";
  // The channel character sits right after the six-character prefix, so the size check keeps
  // frame[6] in range.
  if (StartsWith(frame, "QQQ#QQ") && frame.size() > 6) {
    const char channel = frame[6];
    // Digits '0'..'7' are channel indices: '2' gives "channel query 3". Any other character still
    // gives an unnumbered channel query.
    if (channel >= '0' && channel <= '7')
      return "channel query " + std::to_string(channel - '0' + 1);
    return "channel query";
  }
  if (StartsWith(frame, "QQS#")) return SetCommandWords(frame.substr(4));
  if (StartsWith(frame, "VLTRAX")) return "factory command";
  return std::nullopt;
}

}  // namespace kv::gw
