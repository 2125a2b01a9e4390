// What an instrument's answer to one universal command works from: its table entry, what a
// master changed in it (the writes change it here), its process values at the moment, the
// request's data and its health.
#pragma once
#include <string>
#include <string_view>

#include "sim/instrument_state.h"
#include "sim/instrument_status.h"
#include "sim/process_values.h"
#include "sim/universal_replies.h"

namespace kv::sim {

struct Context {
  const Instrument& instrument;
  InstrumentState& state;
  ProcessValues values;
  std::string_view request;  // at least the bytes the command needs
  double seconds;
  Health health;
};

// The fields that a read and the write of the same field both carry, as the instrument keeps
// them: commands 12 and 17, 13 and 18, 16 and 19, 20 and 22, and the range of 15 and 35.
std::string MessageBytes(const InstrumentState& state);
std::string TagDescriptorDateBytes(const InstrumentState& state);
std::string FinalAssemblyNumberBytes(const InstrumentState& state);
std::string LongTagBytes(const InstrumentState& state);
std::string RangeBytes(const InstrumentState& state);  // units code, upper, lower

}  // namespace kv::sim
