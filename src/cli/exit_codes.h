// What kv730r-cli tells a script through its exit code.
#pragma once
#include "jobs/job_status.h"
#include "jobs/mode_guard.h"

namespace kv::cli {

enum ExitCode {
  kSuccess = 0,
  // The gateway answered, but not as wished: differences, a failed verification, a refusal, a
  // reply that does not read.
  kNotAsWished = 1,
  kUsage = 2,            // a wrong command, option or file
  kLinkUnavailable = 3,  // the serial port or the TCP connection cannot be opened
  kNoAnswer = 4,         // the gateway did not answer, or the link went away meanwhile
  // The working mode a command changed is not known to be back: the gateway may be left in
  // "Transparent Mode", where the control system gets no answer from it.
  kModeNotRestored = 5,
  // An instrument a command fixed (current-test) is not known to be back at live current: it may
  // send the plant a false value. This code wins over every other, 5 included.
  kInstrumentMayBeFixed = 6,
};

ExitCode ExitCodeOf(const jobs::JobStatus& status);

// `code`, unless the working mode the command changed is not known to be back: a gateway left
// blind to the control system matters more than anything else the command has to tell.
int ExitCodeWith(int code, const jobs::ModeOutcome& mode);

}  // namespace kv::cli
