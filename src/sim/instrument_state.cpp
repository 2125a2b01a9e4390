/*
 * Builds each channel's changeable instrument state from its instrument table entry, for the
 * gateway to hold and the universal commands to change.
 */
#include "sim/instrument_state.h"

namespace kv::sim {

InstrumentState InitialState(int channel) {
  const Instrument& i = InstrumentOn(channel);
  InstrumentState state;
  state.tag = i.tag;
  state.descriptor = i.descriptor;
  state.message = i.message;
  state.date = i.date;
  state.longTag = i.longTag;
  state.finalAssemblyNumber = i.finalAssemblyNumber;
  state.dampingSeconds = i.dampingSeconds;
  state.pvUnit = i.pvUnit;
  // The range unit starts equal to the PV unit because the table gives the range in the PV's unit.
  state.rangeUnit = i.pvUnit;
  state.rangeLow = i.rangeLow;
  state.rangeHigh = i.rangeHigh;
  return state;
}

InstrumentStates InitialStates() {
  InstrumentStates states;
  for (int c = 0; c < kChannelCount; ++c) states[static_cast<std::size_t>(c)] = InitialState(c);
  return states;
}

}  // namespace kv::sim
