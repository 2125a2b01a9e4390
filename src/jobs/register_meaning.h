// What the registers of a MODBUS read mean: each channel publishes its current and variables
// 1-4 in the data formats it is set to, the variables scaled by its coefficients.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "gateway/gateway_config.h"
#include "modbus/register_values.h"

namespace kv::jobs {

// A channel's formats and coefficients as the register rows take them; an unknown setting
// leaves its value without a format or coefficient.
modbus::ChannelSettings ChannelSettingsOf(const gw::ChannelConfig& channel);

// The channels (0-based) whose registers a read of `count` from `start` touches.
std::vector<int> ChannelsOfRegisters(int start, int count);

struct RegisterLine {
  std::optional<int> channel;  // 0-based; none past the last channel's registers
  modbus::RegisterRow row;
};

// One line per register, its pair (if any) read with its own channel's settings from `config`.
std::vector<RegisterLine> RegisterLines(std::uint16_t start,
                                        const std::vector<std::uint16_t>& registers,
                                        const gw::GatewayConfig& config);

}  // namespace kv::jobs
