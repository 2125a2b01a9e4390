// What an instrument says about its own health: the device status byte of every reply, the
// extended device status and the additional status of command 48. Under "--fault malfunction"
// one instrument (kMalfunctionChannel) has a failed measuring circuit.
#pragma once
#include <cstdint>
#include <string>

#include "sim/instrument_table.h"

namespace kv::sim {

enum class Health { Good, Malfunction };

// The field device status: the reply's second status byte.
std::uint8_t DeviceStatus(Health health);

// Extended device status, in commands 9 and 48.
std::uint8_t ExtendedDeviceStatus(Health health);

// A device variable's status in command 9: good, or bad while the instrument has failed.
std::uint8_t VariableStatus(Health health);

// Command 48's data: 25 bytes, or for a HART 5 instrument its 6 device-specific bytes alone.
std::string AdditionalStatusBytes(const Instrument& instrument, Health health);

}  // namespace kv::sim
