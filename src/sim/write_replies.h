// How an instrument takes the commands that change it. Each answers as the instrument does: a
// write that is carried out answers with what it stored (or set), a refused one without data.
// universal_replies.cpp has already made sure the request holds the bytes the command needs,
// and refused a write to a write-protected instrument.
#pragma once
#include "sim/reply_context.h"

namespace kv::sim {

CommandReply WriteMessage(Context& c);              // 17
CommandReply WriteTagDescriptorDate(Context& c);    // 18
CommandReply WriteFinalAssemblyNumber(Context& c);  // 19
CommandReply WriteLongTag(Context& c);              // 22

// 34: to the nearest 0.1 s ("set to the nearest possible value", a warning, when that is not
// what was asked), up to 60 s.
CommandReply WriteDamping(Context& c);

// 35: within the sensor's limits (command 14), in a unit the instrument can convert its PV to.
// A span below the sensor's minimum is set, with a warning.
CommandReply WriteRangeValues(Context& c);

// 38: clears the configuration changed mark. A HART 7 instrument answers with its
// configuration change counter and refuses a counter that is not its own.
CommandReply ResetConfigurationChanged(Context& c);

// 40: fixes the loop current at 3.6..21 mA (the alarm levels included); 0 lets it follow the
// PV again. An instrument in multidrop refuses it.
CommandReply FixCurrent(Context& c);

// 44: a unit of the PV's quantity that the instrument can convert to; the range values follow
// into it.
CommandReply WritePvUnits(Context& c);

}  // namespace kv::sim
