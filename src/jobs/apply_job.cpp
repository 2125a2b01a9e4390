/*
 * Builds the apply job as a chain of exchanges. The job's next callback is called first without a
 * previous result, which sends the first frame, and then with each answer. It counts the accepted
 * frames and stops at the first answer that is not an acceptance, or once every frame of the plan
 * has been sent. The shared ApplyResult is filled as the job runs and is handed to onDone at its
 * end.
 */
#include "jobs/apply_job.h"

#include <memory>
#include <optional>
#include <utility>

#include "jobs/job_end.h"
#include "jobs/text_exchanges.h"

namespace kv::jobs {

engine::Job ApplyJob(const gw::GatewayConfig& config, gw::Rs485 rs485, LinkKind link,
                     ProgressFn onProgress, ApplyDone onDone) {
  auto result = std::make_shared<ApplyResult>();
  result->plan = gw::PlanApply(config, rs485);
  engine::Job job;
  job.name = "apply";
  job.policy = {.atNoAnswer = true, .atBadReply = true};
  job.next =
      [result, link, onProgress = std::move(onProgress), sent = std::size_t{0}](
          const engine::ExchangeResult* previous) mutable -> std::optional<engine::Exchange> {
    if (previous) {
      if (!Accepted(*previous)) {
        result->status = {JobStatus::Kind::Refused, RefusalWords(*previous)};
        return std::nullopt;
      }
      ++result->accepted;
      // sent has already moved past the frame just answered, so sent - 1 is that frame's index.
      if (result->plan.frames[sent - 1].step == gw::SetStep::Rs485) result->rs485Accepted = true;
    }
    if (sent == result->plan.frames.size()) return std::nullopt;
    const gw::SetFrame& frame = result->plan.frames[sent++];
    const std::string name = gw::Describe(frame.step, frame.channel);
    if (onProgress) {
      onProgress({static_cast<int>(sent), static_cast<int>(result->plan.frames.size()), name});
    }
    return SetExchange(name, frame.bytes, link);
  };
  job.onDone = HandOver(result, std::move(onDone));
  return job;
}

}  // namespace kv::jobs
