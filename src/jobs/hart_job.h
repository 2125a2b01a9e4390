// HART through the gateway's transparent mode: the channel chosen with "QQS#HCS:n#" (as the
// transparent-mode page's channel button does), then command 0 to polling address 0, then
// command 3 to the long address learned from command 0's reply. The gateway passes HART frames
// through only in "Transparent Mode".
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/job.h"
#include "hart/hart_identity.h"
#include "hart/reply_check.h"
#include "jobs/job_status.h"
#include "jobs/link_kind.h"
#include "jobs/progress.h"

namespace kv::jobs {

inline constexpr int kHartSteps = 3;

struct HartResult {
  // Done: both HART replies read. Refused: the channel choice answered "ERR", or command 0's
  // reply held no identity (its response words named).
  JobStatus status;
  std::optional<hart::HartIdentity> identity;
  std::optional<hart::HartReplyCheck> identityReply;   // command 0
  std::optional<hart::HartReplyCheck> variablesReply;  // command 3
  std::vector<engine::ExchangeResult> exchanges;
};

using HartDone = std::function<void(const HartResult&)>;

// `channel`: 0-based. Frames carry the transparent-mode page's default preamble setting, as
// primary master.
engine::Job HartJob(LinkKind link, int channel, ProgressFn onProgress, HartDone onDone);

}  // namespace kv::jobs
