/*
 * Builds configuration reads as lists of Query descriptions, which a sequencer turns into
 * exchanges one at a time. Each exchange's decoder fills a copy of the shared ReadResult and
 * commits it only when the reply carries its marker. When the read itself ended done, onDone makes
 * the first exchange that was not good the status. SettingsQueries exposes the same exchanges,
 * filling a caller's ReadResult, for use inside other jobs.
 */
#include "jobs/read_job.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gateway/channel_frames.h"
#include "gateway/channel_reply.h"
#include "gateway/config_layout.h"
#include "gateway/link_check_reply.h"
#include "gateway/setting_words.h"
#include "gateway/system_frames.h"
#include "gateway/system_reply.h"
#include "jobs/job_end.h"
#include "jobs/text_exchanges.h"

namespace kv::jobs {
namespace {

struct Query {
  std::string name;
  std::string frame;
  std::function<bool(std::string_view reply)> marked;  // the reply answers this query
  // The fill writes what it can take from the reply into the config, and returns notes on what it
  // could not.
  std::function<gw::ReadNotes(gw::GatewayConfig&, std::string_view reply)> fill;
};

Query LinkCheck() {
  return {"link check", gw::LinkCheckFrame(),
          [](std::string_view r) { return gw::DecodeLinkCheckReply(r).valid; },
          gw::FillFromLinkCheckReply};
}

Query SystemQuery() {
  return {"system query", gw::SystemQueryFrame(),
          [](std::string_view r) { return gw::DecodeSystemReply(r).valid; },
          gw::FillFromSystemReply};
}

Query ChannelQuery(int channel) {
  return {gw::ChannelWords(static_cast<std::size_t>(channel)) + " query",
          gw::ChannelQueryFrame(channel),
          [](std::string_view r) { return gw::DecodeChannelReply(r, gw::Selection()).valid; },
          [channel](gw::GatewayConfig& config, std::string_view reply) {
            return gw::FillFromChannelReply(config, channel, reply);
          }};
}

engine::Exchange ExchangeOf(const Query& query, LinkKind link,
                            const std::shared_ptr<ReadResult>& state) {
  return QueryExchange(query.name, query.frame, link, [query, state](std::string_view reply) {
    // The fill names the missing marker in its note.
    gw::GatewayConfig filled = state->config;
    gw::ReadNotes notes = query.fill(filled, reply);
    if (!query.marked(reply)) {
      return engine::Verdict::foreign(notes.empty() ? "" : notes.front());
    }
    state->config = std::move(filled);
    state->notes.insert(state->notes.end(), notes.begin(), notes.end());
    return engine::Verdict::good();
  });
}

engine::Job QueriesJob(std::string name, std::vector<Query> queries, LinkKind link,
                       ProgressFn onProgress, ReadDone onDone) {
  auto state = std::make_shared<ReadResult>();
  engine::Job job;
  job.name = std::move(name);
  // An unanswered query halts the read. A reply that does not read is recorded and the read goes
  // on.
  job.policy = {.atNoAnswer = true, .atBadReply = false};
  const int steps = static_cast<int>(queries.size());
  // `at` counts the queries handed out in this mutable lambda. The previous result is ignored
  // because the order is fixed. Progress is reported after the increment, so the first query is
  // step 1 of `steps`.
  job.next = [queries = std::move(queries), link, state, onProgress = std::move(onProgress), steps,
              at = std::size_t{0}](
                 const engine::ExchangeResult*) mutable -> std::optional<engine::Exchange> {
    if (at == queries.size()) return std::nullopt;
    const Query& query = queries[at++];
    if (onProgress) onProgress({static_cast<int>(at), steps, query.name});
    return ExchangeOf(query, link, state);
  };
  // A reply that did not read does not stop the read; the first such one is its status.
  job.onDone = HandOver<ReadResult>(state, std::move(onDone), [](ReadResult& result) {
    // A status that is already not done, because the read stopped, is kept as it is.
    if (!result.status.done()) return;
    for (const engine::ExchangeResult& exchange : result.exchanges) {
      if (exchange.good()) continue;
      result.status = StatusOf(exchange);
      break;
    }
  });
  return job;
}

}  // namespace

engine::Job ReadJob(LinkKind link, ProgressFn onProgress, ReadDone onDone) {
  std::vector<Query> queries = {LinkCheck(), SystemQuery()};
  // These are the link check, the system query and one query per channel, matching kReadSteps.
  for (int c = 0; c < gw::kChannelCount; ++c) queries.push_back(ChannelQuery(c));
  return QueriesJob("read", std::move(queries), link, std::move(onProgress), std::move(onDone));
}

engine::Job ChannelsReadJob(LinkKind link, std::vector<int> channels, ProgressFn onProgress,
                            ReadDone onDone) {
  std::vector<Query> queries;
  // The channels are queried in the order given. A channel listed twice is queried twice.
  for (int c : channels) queries.push_back(ChannelQuery(c));
  return QueriesJob("channel read", std::move(queries), link, std::move(onProgress),
                    std::move(onDone));
}

std::vector<engine::Exchange> SettingsQueries(LinkKind link, const std::vector<int>& channels,
                                              std::shared_ptr<ReadResult> into) {
  // These exchanges have no link check, and all of them share `into`.
  std::vector<engine::Exchange> exchanges = {ExchangeOf(SystemQuery(), link, into)};
  for (int c : channels) exchanges.push_back(ExchangeOf(ChannelQuery(c), link, into));
  return exchanges;
}

}  // namespace kv::jobs
