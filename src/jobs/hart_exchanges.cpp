/*
 * Builds the exchanges that carry HART frames through the gateway and judges their replies.
 * HartExchange sets the reply-length rule, quiet gap and retries. HartDecode sorts a reply into
 * good, foreign or garbled and passes a good reply's check on. IdentityOf pulls a command 0
 * identity from a result.
 */
#include "jobs/hart_exchanges.h"

#include <utility>

#include "hart/hart_reply.h"
#include "hart/reply_length.h"
#include "jobs/text_exchanges.h"

namespace kv::jobs {

engine::Exchange HartExchange(std::string name, std::string frame, LinkKind link,
                              engine::Decode decode) {
  engine::Exchange e;
  e.name = std::move(name);
  e.frame = std::move(frame);
  e.length = hart::HartReplyLength;
  e.quietGap = QuietGapOf(link);
  e.retries = kQueryRetries;  // the commands only read
  e.decode = std::move(decode);
  return e;
}

engine::Decode HartDecode(int command, std::function<void(hart::HartReplyCheck)> keep) {
  return [command, keep = std::move(keep)](std::string_view reply) {
    hart::HartReplyCheck check = hart::CheckHartReply(reply, command);
    // A garbled verdict names the first note if any, else the wrong checksum, else the byte count
    // words.
    if (!check.found || check.countShort || check.checksum != hart::ChecksumVerdict::Right) {
      if (!check.notes.empty()) return engine::Verdict::garbled(check.notes.front());
      if (check.checksum == hart::ChecksumVerdict::Wrong)
        return engine::Verdict::garbled("checksum wrong");
      return engine::Verdict::garbled(check.byteCountWords);
    }
    if (check.command != command) return engine::Verdict::foreign(check.notes.front());
    // The verdict is built before keep takes the check by move, while responseWords is still
    // intact.
    engine::Verdict verdict = engine::Verdict::good(check.responseWords);
    if (keep) keep(std::move(check));
    return verdict;
  };
}

std::optional<hart::HartIdentity> IdentityOf(const engine::ExchangeResult& result) {
  const hart::IdentityReply reply = hart::DecodeIdentityReply(result.reply);
  if (!reply.manufacturerId || !reply.deviceType || !reply.preambleCount || !reply.deviceId)
    return std::nullopt;
  return hart::HartIdentity{*reply.manufacturerId, *reply.deviceType, *reply.preambleCount,
                            *reply.deviceId};
}

}  // namespace kv::jobs
