// What the field instrument on each channel measures (sim/instrument_table.h): four slowly
// moving dynamic variables and the loop current that follows the primary variable. The HART
// replies and the MODBUS registers both read these, so both sides of the gateway show the same
// process.
//
// Slowly: each value is a sine wave with a period of at least kShortestPeriodSeconds (two
// minutes), so in dt seconds it moves by at most pi * dt / period of its swing (peak to peak),
// and two readings a few seconds apart bracket what it was between them, except across a crest,
// where it passes the nearer reading by at most half its swing times 1 - cos(pi * dt / period):
// 1.7 % of the swing for 10 s at two minutes. The primary variable swings over 10..90 % of its
// range (command 15's), the loop current over 5.6..18.4 mA, the fourth variable over 10..90 %.
//
// That is the instrument as the table sets it up. A master may change it (sim/instrument_state.h):
// the process goes on as before, but the PV is reported in the unit set, the loop current and
// the fourth variable follow the range set (the current held to 3.8..20.5 mA, as an output
// saturates), and a fixed current, or a multidrop instrument's parked one, replaces the current.
#pragma once
#include <array>
#include <cstdint>

namespace kv::sim {

struct InstrumentState;

constexpr double kShortestPeriodSeconds = 120;

struct ProcessValues {
  double loopCurrent = 0;               // mA, 4..20 over the primary variable's range
  std::array<double, 4> variables{};    // PV, SV, TV, QV
  std::array<std::uint8_t, 4> units{};  // HART engineering-unit codes
};

// `seconds` is the time since the gateway started.
ProcessValues InstrumentValues(int channel, const InstrumentState& state, double seconds);

// The values of the instrument as the table sets it up.
ProcessValues ChannelProcessValues(int channel, double seconds);

// The time whose values are shown at `seconds` when each value is held for `holdSeconds` (0:
// not held). Held values are what a loop check against a moving process needs to pass for
// certain: across a crest a value passes both readings around it by up to the amount above.
double HeldSeconds(double seconds, int holdSeconds);
// The loop current's limits when it follows the PV.
constexpr double kLowestCurrent = 3.8;  // mA
constexpr double kHighestCurrent = 20.5;

}  // namespace kv::sim
