/*
 * Builds the two kinds of command-language exchanges on the link's quiet gap. A query gets one
 * retry and the caller's decoder; a set command gets no retry count of its own and a decoder that
 * takes any answer as good. Accepted and RefusalWords judge a set command's result once the engine
 * is done with it.
 */
#include "jobs/text_exchanges.h"

#include <utility>

#include "gateway/config_frames.h"

namespace kv::jobs {

engine::Exchange QueryExchange(std::string name, std::string frame, LinkKind link,
                               engine::Decode decode) {
  engine::Exchange e;
  e.name = std::move(name);
  e.frame = std::move(frame);
  e.quietGap = QuietGapOf(link);
  e.retries = kQueryRetries;
  e.decode = std::move(decode);
  return e;
}

engine::Exchange SetExchange(std::string name, std::string frame, LinkKind link) {
  engine::Exchange e;
  e.name = std::move(name);
  e.frame = std::move(frame);
  e.quietGap = QuietGapOf(link);
  // The words keep a refusal from reading as success wherever the engine's result is shown.
  e.decode = [](std::string_view answer) {
    return engine::Verdict::good(gw::IsRefusal(answer) ? "refused: the gateway answered \"ERR\""
                                                       : "accepted");
  };
  return e;
}

bool Accepted(const engine::ExchangeResult& result) {
  // An exchange that ended without a good verdict, such as one with no reply, is not accepted,
  // whatever its reply holds.
  return result.good() && !gw::IsRefusal(result.reply);
}

std::string RefusalWords(const engine::ExchangeResult& result) {
  return result.name + ": the gateway answered \"ERR\"";
}

}  // namespace kv::jobs
