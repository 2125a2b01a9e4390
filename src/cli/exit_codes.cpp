/*
 * Maps a job status kind to an exit code, and lets a working mode that may have been left changed
 * override any code.
 */
#include "cli/exit_codes.h"

namespace kv::cli {

ExitCode ExitCodeOf(const jobs::JobStatus& status) {
  switch (status.kind) {
    case jobs::JobStatus::Kind::Done: return kSuccess;
    case jobs::JobStatus::Kind::Refused:
    case jobs::JobStatus::Kind::BadReply: return kNotAsWished;
    case jobs::JobStatus::Kind::NoAnswer:
    case jobs::JobStatus::Kind::LinkLost:
    case jobs::JobStatus::Kind::Stopped: return kNoAnswer;
  }
  // Reached only for a kind outside the named cases, which counts as no answer.
  return kNoAnswer;
}

int ExitCodeWith(int code, const jobs::ModeOutcome& mode) {
  return jobs::ModeMayBeLeft(mode) ? kModeNotRestored : code;
}

}  // namespace kv::cli
