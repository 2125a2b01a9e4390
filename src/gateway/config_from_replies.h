// A GatewayConfig from the gateway's replies: the link check's (its version), the system query's
// and the eight channel queries', one reply at a time or all at once.
//
// Each reply fills the settings it holds. A setting it does not hold keeps what the value held,
// which in a new value is unknown. What cannot be taken is reported in a note and left as it
// was: a reply without its marker, a field that does not convert (decoding stops there, so the
// settings after it are not taken either), a value outside its list or range.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/gateway_config.h"

namespace kv::gw {

// One line each: "channels[2].instrumentType: the reply's 14 is not one of 0..13".
using ReadNotes = std::vector<std::string>;

ReadNotes FillFromLinkCheckReply(GatewayConfig& config, std::string_view reply);
ReadNotes FillFromSystemReply(GatewayConfig& config, std::string_view reply);
// The custom meter's settings are taken only when the channel's instrument type (the reply's, or
// the one the value already holds) is the custom meter; for another type they become unknown.
// The working mode that a custom meter's reply also holds fills the system's only when that is
// still unknown: the system reply is the one that owns it.
// `channel`: 0..kChannelCount-1, the channel that was queried (the reply's own channel digit is
// not examined); another throws std::out_of_range.
ReadNotes FillFromChannelReply(GatewayConfig& config, int channel, std::string_view reply);

// The replies of one read; a reply that never came is empty.
struct GatewayReplies {
  std::optional<std::string> linkCheck;
  std::optional<std::string> system;
  std::array<std::optional<std::string>, kChannelCount> channels;
};

struct ConfigRead {
  GatewayConfig config;
  ReadNotes notes;  // also one for each reply that never came
};

ConfigRead ConfigFromReplies(const GatewayReplies& replies);

}  // namespace kv::gw
