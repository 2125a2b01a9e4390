// The holding registers the gateway publishes in MODBUS mode: ten per channel from register
// address 0 (40001): the loop current and variables 1-4, two registers each, every value in
// its channel's data format and the variables scaled by their coefficients (the MODBUS
// library's coefficient rule).
#pragma once
#include <array>
#include <cstdint>

#include "sim/gateway_state.h"
#include "sim/instrument_state.h"
#include "sim/loop_faults.h"
#include "sim/process_values.h"

namespace kv::sim {

constexpr int kRegistersPerChannel = 10;
constexpr int kRegisterCount = kChannelCount * kRegistersPerChannel;

using RegisterPair = std::array<std::uint16_t, 2>;

// A value as two registers. Floats are IEEE 754 singles; Uint32 values are rounded and held
// to 0..4294967295. "High word first" sends FF4 FF3 FF2 FF1, the other order FF2 FF1 FF4 FF3.
RegisterPair EncodeValue(double value, int format);

// A disabled channel is not polled and reads as zeros.
std::array<std::uint16_t, kRegistersPerChannel> ChannelRegisters(const ChannelSettings& channel,
                                                                 const ProcessValues& values);

// Every channel's registers, from its instrument as it is now (a fixed loop current included);
// under a loop fault (sim/loop_faults.h) its channel publishes its faulty value as if it were
// set up otherwise, or its current scaled wrongly.
std::array<std::uint16_t, kRegisterCount> HoldingRegisters(const GatewayState& state,
                                                           const InstrumentStates& instruments,
                                                           double seconds,
                                                           const LoopFaults& faults = {});

}  // namespace kv::sim
