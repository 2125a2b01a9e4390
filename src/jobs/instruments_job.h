// The HART instruments behind the gateway's channels, through transparent mode and inside the
// mode guard: per channel the transparent-mode channel command, command 0 (the identity, at
// polling address 0), then the commands asked for at the instrument's long address, and command
// 48 when a reply says "more status available". A channel whose instrument does not answer is
// noted and the next channel goes on; the gateway's mode is put back at the end.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/job.h"
#include "hart/hart_identity.h"
#include "hart/reply_check.h"
#include "jobs/job_status.h"
#include "jobs/link_kind.h"
#include "jobs/mode_guard.h"
#include "jobs/progress.h"

namespace kv::jobs {

struct InstrumentPlan {
  std::vector<int> channels;  // 0-based, in the order read
  // After command 0, in order; each a command of hart::UniversalCommands().
  std::vector<int> commands = {13, 15, 3};
  std::string command9Data;  // command 9's device variable codes, one byte each
  bool moreStatus = true;    // command 48 when a reply says "more status available"
  // Instruments whose identity is known already (by channel): command 0 is not asked again.
  std::map<int, hart::HartIdentity> identities;
  // The HART revision each command came with, where it is later than 5: an instrument whose
  // command 0 tells an older revision is not asked it (it would answer "not implemented").
  std::map<int, int> sinceRevision;
};

// The instrument read as "Read instruments" on the Instruments page does.
InstrumentPlan InstrumentsReadPlan(std::vector<int> channels);

struct InstrumentReading {
  int channel = 0;
  // Done: every command answered (an error response code is an answer). Otherwise why this
  // channel ended: the channel command refused, no HART answer, a reply that did not read.
  JobStatus status;
  std::optional<hart::HartIdentity> identity;
  std::optional<hart::HartReplyCheck> identityReply;  // command 0
  std::vector<hart::HartReplyCheck> replies;          // the other commands, as they came
};

struct InstrumentsResult {
  // Done: every channel was tried (each has its own status). Otherwise why the job ended:
  // the mode could not be read or set, the operator stopped it, the link is gone.
  JobStatus status;
  ModeOutcome mode;
  std::vector<InstrumentReading> instruments;  // the channels tried, in order
};

using InstrumentsDone = std::function<void(const InstrumentsResult&)>;

// The HART revision command 0 told; none without its reply.
std::optional<int> HartRevisionOf(const InstrumentReading& reading);

// The exchanges planned for one channel whose instrument answers: progress counts these.
int PlannedSteps(const InstrumentPlan& plan);

// `preambleSetting`: n + 1 preambles go out before each HART request.
engine::Job InstrumentsJob(InstrumentPlan plan, LinkKind link, int preambleSetting,
                           ProgressFn onProgress, InstrumentsDone onDone);

// The same read without the mode guard, for a job that keeps the mode itself (the loop check):
// the gateway must be in "Transparent Mode" already. The result's mode stays unread.
engine::Job UnguardedInstrumentsJob(InstrumentPlan plan, LinkKind link, int preambleSetting,
                                    ProgressFn onProgress, InstrumentsDone onDone);

}  // namespace kv::jobs
