// What one poll says of each chosen channel: its values, or in words why it has none.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "gateway/gateway_config.h"
#include "monitor/channel_values.h"
#include "monitor/poll_job.h"

namespace kv::monitor {

// Every channel's formats and coefficients, by channel (0-based); unknown ones stay unset.
using SettingsTable = std::array<modbus::ChannelSettings, gw::kChannelCount>;

struct ChannelReading {
  int channel = 0;  // 0-based
  bool good = false;
  std::string status;            // why not good: the words of its read ("exception 2: ...")
  ChannelRegisters registers{};  // good: its ten registers
  ChannelValues values{};        // good: decoded with its settings
};

// One reading per channel the poll's reads were planned for, in channel order.
std::vector<ChannelReading> ReadingsOf(const Poll& poll, const SettingsTable& settings);

}  // namespace kv::monitor
