// What the field instrument on each channel measures (sim/instrument_table.h): four slowly
// moving dynamic variables and the loop current that follows the primary variable. The HART
// replies and the MODBUS registers both read these, so both sides of the gateway show the same
// process.
#pragma once
#include <array>
#include <cstdint>

namespace kv::sim {

struct ProcessValues {
  double loopCurrent = 0;               // mA, 4..20 over the primary variable's range
  std::array<double, 4> variables{};    // PV, SV, TV, QV
  std::array<std::uint8_t, 4> units{};  // HART engineering-unit codes
};

// `seconds` is the time since the gateway started.
ProcessValues ChannelProcessValues(int channel, double seconds);

}  // namespace kv::sim
