// Writing a configuration into a gateway: every frame of its plan (gateway/config_frames.h), in
// the plan's order, each sent once. The job stops at the first frame the gateway refuses ("ERR")
// or does not answer. The RS485 settings go last and only when asked for: once they are
// accepted, a serial link must be reopened at the new rate and parity before anything else is
// sent (a TCP link simply goes on).
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/job.h"
#include "gateway/config_frames.h"
#include "gateway/gateway_config.h"
#include "jobs/job_status.h"
#include "jobs/link_kind.h"
#include "jobs/progress.h"

namespace kv::jobs {

struct ApplyResult {
  gw::ApplyPlan plan;        // the frames to write and those that could not be built
  std::size_t accepted = 0;  // frames of the plan the gateway accepted, from the first on
  // Done: every frame of the plan accepted. Refused: the frame after the accepted ones was
  // answered "ERR". Otherwise why the job stopped at that frame.
  JobStatus status;
  // The RS485 settings were accepted: a serial link now runs at the rate and parity of
  // `plan`'s configuration (system.rs485BaudRate and system.rs485Parity).
  bool rs485Accepted = false;
  std::vector<engine::ExchangeResult> exchanges;
};

using ApplyDone = std::function<void(const ApplyResult&)>;

// The job reports its progress before each frame (steps: the plan's frames), then its result.
engine::Job ApplyJob(const gw::GatewayConfig& config, gw::Rs485 rs485, LinkKind link,
                     ProgressFn onProgress, ApplyDone onDone);

}  // namespace kv::jobs
