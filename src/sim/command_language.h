// The gateway's ASCII command language: link check, queries, set and factory commands.
#pragma once
#include <string>
#include <string_view>

#include "sim/gateway_state.h"

namespace kv::sim {

// Whether the request opens like one of the language's frame families.
bool IsCommandText(std::string_view request);
// Whether it opens like a set command, the family that changes settings.
bool IsSetCommand(std::string_view request);

// The answer to a command; an unknown or malformed one gets the error text.
std::string HandleCommandText(std::string_view request, GatewayState& state);

}  // namespace kv::sim
