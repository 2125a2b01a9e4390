/*
 * Runs a state machine that the engine drives one exchange at a time. For each planned channel it
 * sends the transparent-mode channel frame, then command 0 unless the plan already knows the
 * identity, then the plan's commands at the long address. Command 48 is appended when a reply sets
 * the more-status bit and the plan wants it. One Reading, held through a shared pointer by the
 * job's next and onDone, keeps the cursor and the result, and each decoded reply is stored in the
 * last InstrumentReading. A failed step ends only its own channel and the next channel starts.
 * InstrumentsJob wraps the read in the mode guard and copies the guard's outcome into the result.
 */
#include "jobs/instruments_job.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <utility>

#include "gateway/channel_frames.h"
#include "gateway/setting_words.h"
#include "hart/hart_constants.h"
#include "hart/hart_frames.h"
#include "hart/universal_commands.h"
#include "jobs/hart_exchanges.h"
#include "jobs/text_exchanges.h"

namespace kv::jobs {
namespace {

constexpr int kAdditionalStatus = 48;
constexpr std::string_view kHartRevisionField = "HART revision";  // of command 0's reply

// A reply without a device status byte never asks for command 48.
bool MoreStatus(const hart::HartReplyCheck& reply) {
  return reply.deviceStatus && (*reply.deviceStatus & hart::kMoreStatusAvailableBit) != 0;
}

struct Reading {
  InstrumentPlan plan;
  LinkKind link;
  int preambles;
  ProgressFn onProgress;
  InstrumentsResult result;
  // Tells which exchange the next result answers.
  enum class Step { Channel, Identity, Command } step = Step::Channel;
  std::size_t channelAt = 0;
  std::size_t commandAt = 0;  // of the commands to send, 48 included when wanted
  std::vector<int> commands;  // the plan's, then 48 when a reply asks for it
  int stepNo = 0;

  // Valid only after startChannel has pushed the channel's reading.
  InstrumentReading& current() { return result.instruments.back(); }
  std::string where() const {
    return gw::ChannelWords(static_cast<std::size_t>(plan.channels[channelAt]));
  }
  void progress(const std::string& name) {
    ++stepNo;
    if (onProgress) {
      const int steps = static_cast<int>(plan.channels.size()) * PlannedSteps(plan);
      // With channels × PlannedSteps as the total (2 channels × 5 = 10), an added command 48 on
      // the last channel would reach 11; the cap shows 10.
      onProgress({std::min(stepNo, steps), steps, name});
    }
  }

  std::optional<engine::Exchange> startChannel() {
    if (channelAt >= plan.channels.size()) return std::nullopt;
    const int channel = plan.channels[channelAt];
    // The reading is pushed before the frame goes out, so a channel that fails its first step is
    // still listed.
    result.instruments.push_back({channel, {}, {}, {}, {}});
    step = Step::Channel;
    commandAt = 0;
    // The command list is copied for each channel, so a 48 added for one channel does not carry
    // over to the next.
    commands = plan.commands;
    const std::string name = "transparent mode on " + where();
    progress(name);
    return SetExchange(name, gw::TransparentChannelFrame(channel), link);
  }
  std::optional<engine::Exchange> endChannel(JobStatus status) {
    current().status = std::move(status);
    // Progress keeps its pace: the steps a channel skipped count as done.
    stepNo = static_cast<int>(channelAt + 1) * PlannedSteps(plan);
    ++channelAt;
    return startChannel();
  }
  // Whether the instrument is known to predate the command.
  bool tooOld(int number) const {
    const auto since = plan.sinceRevision.find(number);
    if (since == plan.sinceRevision.end()) return false;
    const auto revision = HartRevisionOf(result.instruments.back());
    // An unknown revision (no command 0 reply) never skips a command.
    return revision && *revision < since->second;
  }
  std::optional<engine::Exchange> nextCommand() {
    while (commandAt < commands.size() && tooOld(commands[commandAt])) {
      ++commandAt;
      ++stepNo;  // a step not needed
    }
    // Once every command has gone out and been answered, the channel ends with a default status.
    if (commandAt >= commands.size()) return endChannel({});
    // The cursor moves before the send, so the next call goes on with the following command.
    const int number = commands[commandAt++];
    const hart::UniversalCommand* command = hart::FindUniversalCommand(number);
    const std::string name = where() + " HART command " + std::to_string(number);
    std::optional<std::string> frame;
    if (command) {
      // The identity is set on both paths into nextCommand; command 9 alone carries the plan's
      // request data.
      frame = hart::UniversalRequestFrame(preambles, true, *current().identity, *command,
                                          number == 9 ? plan.command9Data : std::string());
    }
    if (!frame) {
      return endChannel(
          {JobStatus::Kind::Refused, name + ": " +
                                         (command ? "the request data do not fit the command"
                                                  : "not a command of this tool")});
    }
    step = Step::Command;
    progress(name);
    auto self = this;
    // The decoder stores the reply and may append 48 to `commands`; because 48 goes at the end, it
    // is sent after the commands still waiting.
    return HartExchange(name, *frame, link, HartDecode(number, [self](hart::HartReplyCheck check) {
                          if (MoreStatus(check)) self->wantMoreStatus();
                          self->current().replies.push_back(std::move(check));
                        }));
  }
  void wantMoreStatus() {
    // Added at most once per channel, and never when the plan does not want it.
    if (plan.moreStatus &&
        std::find(commands.begin(), commands.end(), kAdditionalStatus) == commands.end())
      commands.push_back(kAdditionalStatus);
  }

  std::optional<engine::Exchange> next(const engine::ExchangeResult* previous) {
    // The first call has no previous result and starts the first channel.
    if (!previous) return startChannel();
    switch (step) {
      case Step::Channel: {
        // A good reply that refuses the channel gives Refused with its words; a failed exchange
        // gives its own status.
        if (!Accepted(*previous)) {
          return endChannel(previous->good()
                                ? JobStatus{JobStatus::Kind::Refused, RefusalWords(*previous)}
                                : StatusOf(*previous));
        }
        // With a known identity no command 0 reply exists, so the revision is unknown and tooOld
        // skips nothing.
        if (const auto known = plan.identities.find(plan.channels[channelAt]);
            known != plan.identities.end()) {
          current().identity = known->second;
          stepNo += 1;  // command 0's step, not needed
          return nextCommand();
        }
        step = Step::Identity;
        const std::string name = where() + " HART command 0";
        progress(name);
        auto self = this;
        return HartExchange(name, hart::Command0Frame(preambles, true), link,
                            HartDecode(0, [self](hart::HartReplyCheck check) {
                              if (MoreStatus(check)) self->wantMoreStatus();
                              self->current().identityReply = std::move(check);
                            }));
      }
      case Step::Identity:
        if (!previous->good()) return endChannel(StatusOf(*previous));
        current().identity = IdentityOf(*previous);
        // Command 0 answered, but no identity could be read from it: the channel ends as refused,
        // with the reply's response words.
        if (!current().identity) {
          return endChannel(
              {JobStatus::Kind::Refused, previous->name + ": the reply holds no identity (" +
                                             current().identityReply->responseWords + ")"});
        }
        return nextCommand();
      case Step::Command:
        // Only a failed exchange ends the channel; the decoder has already stored the reply,
        // whatever its response code.
        if (!previous->good()) return endChannel(StatusOf(*previous));
        return nextCommand();
    }
    // Reached only if `step` holds none of the listed values.
    return std::nullopt;
  }
};

}  // namespace

std::optional<int> HartRevisionOf(const InstrumentReading& reading) {
  if (!reading.identityReply) return std::nullopt;
  for (const hart::ReplyField& field : reading.identityReply->fields) {
    int revision = 0;
    const char* end = field.value.data() + field.value.size();
    // The value must parse as a whole number: "7" gives 7, while "7a" is passed over.
    if (field.name == kHartRevisionField &&
        std::from_chars(field.value.data(), end, revision).ptr == end)
      return revision;
  }
  return std::nullopt;
}

InstrumentPlan InstrumentsReadPlan(std::vector<int> channels) {
  InstrumentPlan plan;
  plan.channels = std::move(channels);
  return plan;
}

// Two steps for the channel command and command 0, plus one per command: the default plan's three
// make 5.
int PlannedSteps(const InstrumentPlan& plan) { return 2 + static_cast<int>(plan.commands.size()); }

engine::Job UnguardedInstrumentsJob(InstrumentPlan plan, LinkKind link, int preambleSetting,
                                    ProgressFn onProgress, InstrumentsDone onDone) {
  auto reading = std::make_shared<Reading>();
  reading->plan = std::move(plan);
  reading->link = link;
  reading->preambles = preambleSetting;
  reading->onProgress = std::move(onProgress);
  engine::Job job;
  job.name = "instrument read";
  job.policy = {.atNoAnswer = false, .atBadReply = false};  // a silent channel is noted
  // `next` and `onDone` share the one Reading.
  job.next = [reading](const engine::ExchangeResult* previous) { return reading->next(previous); };
  job.onDone = [reading, onDone = std::move(onDone)](const engine::JobReport& report) {
    // The engine's report gives the job's status; each channel keeps its own.
    reading->result.status = StatusOf(report);
    if (onDone) onDone(reading->result);
  };
  return job;
}

engine::Job InstrumentsJob(InstrumentPlan plan, LinkKind link, int preambleSetting,
                           ProgressFn onProgress, InstrumentsDone onDone) {
  // The guard tells its outcome before the inner job's report, which carries it.
  auto mode = std::make_shared<ModeOutcome>();
  // The inner result is copied so that the guard's recorded outcome can be set before the caller
  // gets it.
  engine::Job inner =
      UnguardedInstrumentsJob(std::move(plan), link, preambleSetting, std::move(onProgress),
                              [mode, onDone = std::move(onDone)](const InstrumentsResult& result) {
                                InstrumentsResult withMode = result;
                                withMode.mode = *mode;
                                if (onDone) onDone(withMode);
                              });
  return ModeGuardedJob(std::move(inner), link,
                        [mode](const ModeOutcome& outcome) { *mode = outcome; });
}

}  // namespace kv::jobs
