#include "jobs/hart_job.h"

#include <memory>
#include <string>
#include <utility>

#include "gateway/channel_frames.h"
#include "hart/hart_frames.h"
#include "hart/hart_reply.h"
#include "hart/reply_length.h"
#include "jobs/job_end.h"
#include "jobs/text_exchanges.h"

namespace kv::jobs {
namespace {

// A reply found, whole and with a right checksum is good when it answers `command`; another
// command's reply is foreign. The check is kept when good.
using KeptReply = std::optional<hart::HartReplyCheck> HartResult::*;

engine::Decode HartDecode(int command, std::shared_ptr<HartResult> result, KeptReply into) {
  return [command, result = std::move(result), into](std::string_view reply) {
    hart::HartReplyCheck check = hart::CheckHartReply(reply, command);
    if (!check.found || check.countShort || check.checksum != hart::ChecksumVerdict::Right) {
      if (!check.notes.empty()) return engine::Verdict::garbled(check.notes.front());
      if (check.checksum == hart::ChecksumVerdict::Wrong)
        return engine::Verdict::garbled("checksum wrong");
      return engine::Verdict::garbled(check.byteCountWords);
    }
    if (check.command != command) return engine::Verdict::foreign(check.notes.front());
    engine::Verdict verdict = engine::Verdict::good(check.responseWords);
    (*result).*into = std::move(check);
    return verdict;
  };
}

engine::Exchange HartExchange(std::string name, std::string frame, LinkKind link,
                              engine::Decode decode) {
  engine::Exchange e;
  e.name = std::move(name);
  e.frame = std::move(frame);
  e.length = hart::HartReplyLength;
  e.quietGap = QuietGapOf(link);
  e.retries = kQueryRetries;  // both commands only read
  e.decode = std::move(decode);
  return e;
}

std::optional<hart::HartIdentity> IdentityOf(const engine::ExchangeResult& result) {
  const hart::IdentityReply reply = hart::DecodeIdentityReply(result.reply);
  if (!reply.manufacturerId || !reply.deviceType || !reply.preambleCount || !reply.deviceId)
    return std::nullopt;
  return hart::HartIdentity{*reply.manufacturerId, *reply.deviceType, *reply.preambleCount,
                            *reply.deviceId};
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
    switch (++step) {
      case 1: {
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
                            HartDecode(0, result, &HartResult::identityReply));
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
            HartDecode(3, result, &HartResult::variablesReply));
      default: return std::nullopt;
    }
  };
  job.onDone = HandOver(result, std::move(onDone));
  return job;
}

}  // namespace kv::jobs
