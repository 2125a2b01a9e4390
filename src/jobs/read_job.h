// Reading a gateway's configuration: the link check (its "QV:" reply is the gateway's version),
// the system query and the eight channel queries, each reply filling the value as it comes.
// The read stops at the first query that still gets no answer once sent again; a reply that
// does not read (no marker) is noted and the read goes on.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/job.h"
#include "gateway/config_from_replies.h"
#include "gateway/gateway_config.h"
#include "jobs/job_status.h"
#include "jobs/link_kind.h"
#include "jobs/progress.h"

namespace kv::jobs {

// The link check, the system query and one query per channel.
inline constexpr int kReadSteps = 2 + gw::kChannelCount;

struct ReadResult {
  gw::GatewayConfig config;  // what the answered queries hold; everything else unknown
  gw::ReadNotes notes;       // what a reply held that could not be taken, one line each
  // Done: every query answered with a reply that reads. BadReply: all answered, but some reply
  // did not read (the first named). Otherwise why the read stopped.
  JobStatus status;
  std::vector<engine::ExchangeResult> exchanges;
};

using ReadDone = std::function<void(const ReadResult&)>;

// The job reports its progress before each exchange, then its result once. Start it on an
// engine that has a link.
engine::Job ReadJob(LinkKind link, ProgressFn onProgress, ReadDone onDone);

// The queries of the given channels (0-based) alone: enough to know what their MODBUS registers
// mean. The result's other settings stay unknown.
engine::Job ChannelsReadJob(LinkKind link, std::vector<int> channels, ProgressFn onProgress,
                            ReadDone onDone);

// The system query and the given channels' queries, as exchanges that fill `into` as their
// replies come, for a job that reads these settings among other things.
std::vector<engine::Exchange> SettingsQueries(LinkKind link, const std::vector<int>& channels,
                                              std::shared_ptr<ReadResult> into);

}  // namespace kv::jobs
