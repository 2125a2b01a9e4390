// The link check, the system query and the system set commands, including the factory command.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "sim/gateway_state.h"

namespace kv::sim {

// Firmware version reported after "QV:" by the link check.
inline constexpr std::string_view kFirmwareVersion = "V1.0-SIM";
// The set command of the working mode, up to its digit.
inline constexpr std::string_view kWorkingModeSet = "QQS#MD:";

std::string LinkCheckReply(const GatewayState& state);
// "QX" and the records "BA1:", "MD:", "ADR:", "JTM:".
std::string SystemQueryReply(const SystemSettings& system);

// The answer to a system command; empty when the request is none of them.
std::optional<std::string> HandleSystemCommand(std::string_view request, GatewayState& state);

}  // namespace kv::sim
