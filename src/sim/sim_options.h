// Command line of kv730r-sim.
#pragma once
#include <string>
#include <vector>

#include "sim/gateway_state.h"

namespace kv::sim {

// Silent, Garble and Truncate damage replies on their way out; the others are the gateway's
// own (SetFault in sim/gateway.h).
enum class Fault {
  None,
  Silent,
  Garble,
  Truncate,
  Refuse,
  Malfunction,
  WordOrder,
  Coefficient,
  SilentInstrument,
  BusyInstrument,
  NoModeRestore,
  CurrentScale,
  WriteProtect,
  Multidrop
};

struct Options {
  bool help = false;
  bool version = false;
  bool verbose = false;
  bool tcp = true;
  int port = 7000;  // 0: any free port (the bound port is printed)
  bool pty = true;
  std::string ptyLink;  // a symlink to the pseudo-terminal, when set
  int delayMs = 0;
  int chunks = 1;
  int chunkGapMs = 150;  // longer than the window's 100 ms read gap, so each chunk arrives alone
  Fault fault = Fault::None;
  // The serial line's pace on the pseudo-terminal (sim/wire_pace.h); 0: replies at once.
  int baud = 0;
  int turnaroundMs = 5;
  // The gateway's RS485 rate and parity to start with, as indices into the gateway's lists.
  int rs485BaudIndex = SystemSettings{}.baudIndex;
  int rs485ParityIndex = SystemSettings{}.parityIndex;
  // Each process value held for this many seconds (sim/process_values.h); 0: moving smoothly.
  int holdSeconds = 0;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line was understood
};

// `args` without the program name. Without pseudo-terminals (Windows) the simulator listens on
// TCP only, and the options of the pseudo-terminal are refused.
ParsedOptions ParseOptions(const std::vector<std::string>& args, bool pseudoTerminal = true);

std::string HelpText(bool pseudoTerminal = true);

}  // namespace kv::sim
