// What a master may change in an instrument, and the modes it is in. Each starts as the
// instrument table says (InitialState) and lives in the gateway, for as long as the simulator
// runs: the universal commands' writes change it, and every read reports it.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/gateway_state.h"
#include "sim/instrument_table.h"

namespace kv::sim {

struct InstrumentState {
  // The texts as the instrument reads them back (a write's packed ASCII unpacked, blanks and
  // NULs that pad it kept).
  std::string tag, descriptor, message;
  CalendarDate date{};
  std::string longTag;  // UTF-8
  std::uint32_t finalAssemblyNumber = 0;
  double dampingSeconds = 0;
  // The PV is measured in the table's unit and reported in pvUnit (commands 1, 3, 9, and the
  // limits of 14); the range values are kept in their own unit (15, 35). Command 44 sets both.
  std::uint8_t pvUnit = 0;
  std::uint8_t rangeUnit = 0;
  double rangeLow = 0, rangeHigh = 0;
  std::optional<double> fixedCurrent;      // mA, while in fixed current mode (command 40)
  bool configurationChanged = false;       // from a write until command 38
  std::uint16_t configurationChanges = 0;  // HART 7's configuration change counter
  // Set by the simulator's faults.
  bool writeProtected = false;
  std::uint8_t pollingAddress = 0;  // not 0: multidrop, the loop current parked
};

InstrumentState InitialState(int channel);

using InstrumentStates = std::array<InstrumentState, kChannelCount>;
InstrumentStates InitialStates();

}  // namespace kv::sim
