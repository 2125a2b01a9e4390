// The channel query and the channel set commands, and the choice of the channel that
// transparent mode passes through.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "sim/gateway_state.h"

namespace kv::sim {

// "QQ" and the records "HART", "DFO", "XISH", "ZDY", "MD:", "CAMD" 1 and 2 of one channel.
std::string ChannelQueryReply(const GatewayState& state, int channel);

// The answer to a channel command; empty when the request is none of them.
std::optional<std::string> HandleChannelCommand(std::string_view request, GatewayState& state);

}  // namespace kv::sim
