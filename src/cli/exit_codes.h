// What kv730r-cli tells a script through its exit code.
#pragma once
#include "jobs/job_status.h"

namespace kv::cli {

enum ExitCode {
  kSuccess = 0,
  // The gateway answered, but not as wished: differences, a failed verification, a refusal, a
  // reply that does not read.
  kNotAsWished = 1,
  kUsage = 2,            // a wrong command, option or file
  kLinkUnavailable = 3,  // the serial port or the TCP connection cannot be opened
  kNoAnswer = 4,         // the gateway did not answer, or the link went away meanwhile
};

ExitCode ExitCodeOf(const jobs::JobStatus& status);

}  // namespace kv::cli
