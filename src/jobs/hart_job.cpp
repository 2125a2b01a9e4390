/*
 * Builds the three-exchange HART job: select the channel, read command 0, then read command 3 at
 * the address from that reply. Both HART decodes write their good reply into one shared
 * HartResult, which next and, through HandOver, onDone also hold. next keeps its place in a
 * mutable step counter, so each call sends the following exchange.
 */
#include "jobs/hart_job.h"

#include <memory>
#include <string>
#include <utility>

#include "gateway/channel_frames.h"
#include "hart/hart_frames.h"
#include "jobs/hart_exchanges.h"
#include "jobs/job_end.h"
#include "jobs/text_exchanges.h"

namespace kv::jobs {
namespace {

// The check of a good reply kept in the result.
using KeptReply = std::optional<hart::HartReplyCheck> HartResult::*;

// Storing through a member pointer lets one helper fill either identityReply or variablesReply.
engine::Decode Keep(int command, const std::shared_ptr<HartResult>& result, KeptReply into) {
  return HartDecode(
      command, [result, into](hart::HartReplyCheck check) { (*result).*into = std::move(check); });
}

}  // namespace

engine::Job HartJob(LinkKind link, int channel, ProgressFn onProgress, HartDone onDone) {
  auto result = std::make_shared<HartResult>();
  engine::Job job;
  job.name = "HART";
  job.policy = {.atNoAnswer = true, .atBadReply = true};
  job.next =
      [result, link, channel, onProgress = std::move(onProgress), step = 0](
          const engine::ExchangeResult* previous) mutable -> std::optional<engine::Exchange> {
    const auto progress = [&](const std::string& name) {
      if (onProgress) onProgress({step, kHartSteps, name});
    };
    // Incremented before the switch, so the first call, with no previous result, runs case 1, and
    // the progress reported is the step being sent.
    switch (++step) {
      case 1: {
        // The channel is 0-based, so channel 0 is shown as channel 1.
        const std::string name = "transparent mode on channel " + std::to_string(channel + 1);
        progress(name);
        return SetExchange(name, gw::TransparentChannelFrame(channel), link);
      }
      case 2:
        if (!Accepted(*previous)) {
          result->status = {JobStatus::Kind::Refused, RefusalWords(*previous)};
          return std::nullopt;
        }
        progress("HART command 0");
        return HartExchange("HART command 0",
                            hart::Command0Frame(hart::kDefaultPreambleSetting, true), link,
                            Keep(0, result, &HartResult::identityReply));
      case 3:
        result->identity = IdentityOf(*previous);
        if (!result->identity) {
          result->status = {JobStatus::Kind::Refused,
                            "HART command 0: the reply holds no identity (" +
                                result->identityReply->responseWords + ")"};
          return std::nullopt;
        }
        progress("HART command 3");
        return HartExchange(
            "HART command 3",
            hart::Command3Frame(hart::kDefaultPreambleSetting, true, *result->identity), link,
            Keep(3, result, &HartResult::variablesReply));
      // The fourth call, after command 3's result, returns none and ends the job.
      default: return std::nullopt;
    }
  };
  job.onDone = HandOver(result, std::move(onDone));
  return job;
}

}  // namespace kv::jobs
