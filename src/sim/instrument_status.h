// What an instrument says about its own health: the device status byte of every reply, the
// extended device status and the additional status of command 48. Under "--fault malfunction"
// one instrument (kMalfunctionChannel) has a failed measuring circuit.
#pragma once
#include <cstdint>
#include <string>

#include "sim/instrument_state.h"
#include "sim/instrument_table.h"

namespace kv::sim {

enum class Health { Good, Malfunction };

// The field device status: the reply's second status byte. Beside its health, whether a write
// changed the configuration and whether the loop current is fixed.
std::uint8_t DeviceStatus(Health health, const InstrumentState& state);

// Extended device status, in commands 9 and 48.
std::uint8_t ExtendedDeviceStatus(Health health);

// A device variable's status in command 9: good, or bad while the instrument has failed.
std::uint8_t VariableStatus(Health health);

// Command 48's data: 25 bytes, or for a HART 5 instrument its 6 device-specific bytes alone.
// Its analog channel (channel 1) is flagged fixed while the loop current is.
std::string AdditionalStatusBytes(const Instrument& instrument, const InstrumentState& state,
                                  Health health);

}  // namespace kv::sim
