/*
 * Runs the configuration of several HART instruments as one engine job that hands out one exchange
 * at a time. Configuring is a step machine: the engine calls next with the previous exchange's
 * result, next records what it learned in the current InstrumentConfiguration, then picks the
 * following exchange by its Step. Per request it goes Channel, Identity, Found once per read,
 * Write and ReadBack in pairs, then Reset; endChannel opens the next request until none is left.
 * The decoder given to each exchange stores the checked reply in `reply`, which the following call
 * to next reads. ConfigureJob puts the machine inside the mode guard and completes the result when
 * the job ends early.
 */
#include "jobs/configure_job.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "gateway/channel_frames.h"
#include "gateway/setting_words.h"
#include "hart/hart_constants.h"
#include "hart/hart_frames.h"
#include "hart/universal_commands.h"
#include "jobs/configure_writes.h"
#include "jobs/hart_exchanges.h"
#include "jobs/instruments_job.h"
#include "jobs/text_exchanges.h"

namespace kv::jobs {
namespace {

// Clears the instrument's configuration-changed flag; the Reset step then checks the reply's
// device status to see that the flag really went off.
constexpr int kResetChangedFlag = 38;
// As found: tag, descriptor and date; message; long tag; units, range, damping and write
// protection; final assembly number.
constexpr int kFoundReads[] = {13, 12, 20, 15, 16};
// nextRead skips this read for instruments whose revision predates the long tag, so it must stay
// an entry of kFoundReads.
constexpr int kLongTagRead = 20;

// CommandWords(38) gives "HART command 38"; the words name progress steps, notes and refusals.
std::string CommandWords(int command) { return "HART command " + std::to_string(command); }

// Held by a shared_ptr that the job's callbacks capture, so it lives as long as the job; the
// decoders hold a plain pointer to it.
struct Configuring {
  std::vector<ConfigureRequest> requests;
  LinkKind link = LinkKind::Tcp;
  int preambles = 0;
  ProgressFn onProgress;
  ConfigureResult result;

  // The kind of exchange last handed to the engine; next uses it to know how to treat the result
  // that comes back.
  enum class Step { Channel, Identity, Found, Write, ReadBack, Reset } step = Step::Channel;
  std::size_t at = 0;       // the request under way
  std::size_t readAt = 0;   // of kFoundReads
  std::size_t writeAt = 0;  // of kWriteOrder
  std::optional<PlannedWrite> writing;
  std::optional<hart::HartReplyCheck> reply;  // the last good reply
  int stepNo = 0;

  // Valid only while at < requests.size(); every step except startChannel runs for a request under
  // way.
  const ConfigureRequest& request() const { return requests[at]; }
  // startChannel pushes one record per request, so back() always belongs to requests[at].
  InstrumentConfiguration& current() { return result.instruments.back(); }
  std::string where() const { return gw::ChannelWords(static_cast<std::size_t>(request().channel)); }

  void progress(const std::string& name) {
    ++stepNo;
    if (!onProgress) return;
    // The total is recomputed on each call as the sum of PlannedSteps, and min keeps the count
    // from passing it.
    int steps = 0;
    for (const ConfigureRequest& r : requests) steps += PlannedSteps(r);
    onProgress({std::min(stepNo, steps), steps, name});
  }

  // Counts a progress step, builds the request frame from the identity command 0 gave, and decodes
  // the reply into `reply` and the instrument's replies list.
  engine::Exchange hartExchange(int command, const std::string& data) {
    const std::string name = where() + " " + CommandWords(command);
    progress(name);
    const hart::UniversalCommand* row = hart::FindUniversalCommand(command);
    std::string frame =
        hart::UniversalRequestFrame(preambles, true, *current().identity, *row, data).value_or("");
    // Cleared first so that a reply which never decodes leaves `reply` empty instead of holding
    // the previous command's; errorOf then reports "no response code".
    reply.reset();
    auto self = this;
    return HartExchange(name, std::move(frame), link,
                        HartDecode(command, [self](hart::HartReplyCheck check) {
                          self->reply = check;
                          self->current().replies.push_back(std::move(check));
                        }));
  }

  // The reply just kept was an error: its words, or none when the instrument took the command.
  std::optional<std::string> errorOf(int command) const {
    // A missing reply or response code counts as an error, never as acceptance.
    if (!reply || !reply->responseCode) return "no response code";
    const hart::ResponseMeaning meaning = hart::UniversalResponse(command, *reply->responseCode);
    // Warnings are not errors here: a write answered with a warning goes on to its read back.
    if (meaning.kind == hart::ResponseKind::Error) return meaning.words;
    return std::nullopt;
  }

  // Opens the next request with a fresh record, cleared counters and the gateway's
  // transparent-mode frame for its channel; returns none once every request has had its turn,
  // which ends the job.
  std::optional<engine::Exchange> startChannel() {
    if (at >= requests.size()) return std::nullopt;
    InstrumentConfiguration configuration;
    configuration.channel = request().channel;
    result.instruments.push_back(std::move(configuration));
    step = Step::Channel;
    readAt = 0;
    writeAt = 0;
    writing.reset();
    const std::string name = "transparent mode on " + where();
    progress(name);
    return SetExchange(name, gw::TransparentChannelFrame(request().channel), link);
  }

  // Every field asked for and not yet accounted for is not sent, for `why`.
  void notSent(const std::string& why) {
    InstrumentConfiguration& c = current();
    // A field is accounted for when it was found as wanted or already has a verdict; the rest get
    // NotSent with the reason, so each field asked for appears once in the report.
    for (ConfigureField field : FieldsSet(request().wanted)) {
      const bool told =
          std::find(c.unchanged.begin(), c.unchanged.end(), field) != c.unchanged.end() ||
          std::any_of(c.writes.begin(), c.writes.end(),
                      [field](const FieldWrite& w) { return w.field == field; });
      if (!told)
        c.writes.push_back({field, FieldText(request().wanted, field).value_or(""),
                            WriteVerdict::NotSent, "not written: " + why});
    }
  }

  // Closes the request under way and starts the next; a status that is not done first marks the
  // fields still pending as not sent.
  std::optional<engine::Exchange> endChannel(JobStatus status) {
    InstrumentConfiguration& c = current();
    if (!status.done()) notSent(status.words);
    // Keeps the report telling why command 38 was not sent when the channel ended before it.
    if (request().resetConfigurationChanged && !c.flagReset)
      c.flagReset = "not reset: " + (status.done() ? std::string("nothing was sent") : status.words);
    c.status = std::move(status);
    // stepNo becomes the planned total of every request up to this one, so progress lands on the
    // same point whatever this channel skipped. Example: a first request planning 12 steps that
    // ended after 9 exchanges leaves stepNo at 12.
    stepNo = 0;
    for (std::size_t i = 0; i <= at; ++i) stepNo += PlannedSteps(requests[i]);
    ++at;
    return startChannel();
  }

  // Sends the as-found reads in kFoundReads order, one per call, then decides whether anything is
  // to be written.
  std::optional<engine::Exchange> nextRead() {
    while (readAt < std::size(kFoundReads)) {
      const int command = kFoundReads[readAt++];
      // Skipped only when command 0 told a revision; an unknown revision still sends command 20.
      if (command == kLongTagRead && current().hartRevision &&
          *current().hartRevision < hart::kLongTagRevision) {
        ++stepNo;  // not asked of an instrument that predates it
        continue;
      }
      step = Step::Found;
      return hartExchange(command, {});
    }
    // All reads are handled: fields already stored as wanted are listed unchanged and never
    // written.
    InstrumentConfiguration& c = current();
    for (ConfigureField field : FieldsSet(request().wanted))
      if (SameAsStored(request().wanted, c.asFound, field)) c.unchanged.push_back(field);
    // Nothing to change, so write protection does not matter; nextWrite finds no write and goes on
    // to the reset.
    if (FieldsSet(request().wanted).size() == c.unchanged.size()) return nextWrite();
    // Writing needs command 15's write-protect code: without it, or when protected, every pending
    // field is marked not sent and only the reset is tried.
    if (!c.writeProtected) {
      notSent("command 15 did not tell whether the instrument is write-protected");
      return reset();
    }
    if (*c.writeProtected) {
      notSent("the instrument is write-protected");
      return reset();
    }
    return nextWrite();
  }

  // Plans each command from writeAt against asLeft, so a plan sees what earlier read backs stored.
  std::optional<engine::Exchange> nextWrite() {
    InstrumentConfiguration& c = current();
    while (writeAt < kWriteOrder.size()) {
      std::optional<PlannedWrite> planned =
          PlanWrite(kWriteOrder[writeAt++], request().wanted, c.asLeft, c.hartRevision);
      if (!planned) continue;
      if (planned->request.Refused()) {
        for (ConfigureField field : planned->fields)
          c.writes.push_back({field, FieldText(request().wanted, field).value_or(""),
                              WriteVerdict::Refused, "refused: " + planned->request.refusal});
        // A refused plan sends neither its write nor its read back, so both planned steps count as
        // passed.
        stepNo += 2;
        continue;
      }
      writing = std::move(planned);
      step = Step::Write;
      return hartExchange(writing->command, writing->request.data);
    }
    return reset();
  }

  std::optional<engine::Exchange> reset() {
    // With no reset asked for, the channel ends done here.
    if (!request().resetConfigurationChanged) return endChannel({});
    step = Step::Reset;
    return hartExchange(kResetChangedFlag, hart::ResetConfigurationChangedRequest());
  }

  // The written fields against what the read back told.
  void judgeWrite(const std::string& warning) {
    InstrumentConfiguration& c = current();
    // Each field of the write gets one verdict: Written when the read back stores it as wanted,
    // else ReadsBackOther with the value read.
    for (ConfigureField field : writing->fields) {
      FieldWrite w{field, FieldText(request().wanted, field).value_or(""), WriteVerdict::Written,
                   "written"};
      // A range asked for without units was planned in the PV's units, so it is judged in the
      // units read back; otherwise the missing units would make it differ.
      InstrumentTarget wanted = request().wanted;
      if (field == ConfigureField::Range && !wanted.settings.pvUnits)
        wanted.settings.pvUnits = c.asLeft.settings.pvUnits;
      if (!SameAsStored(wanted, c.asLeft, field)) {
        w.verdict = WriteVerdict::ReadsBackOther;
        w.words = "reads back " + FieldText(c.asLeft, field).value_or("nothing");
      }
      // A warning from the write is appended to whichever verdict the field got.
      if (!warning.empty()) w.words += " (" + warning + ")";
      c.writes.push_back(std::move(w));
    }
    writing.reset();
  }

  // For a write no read confirmed: every field gets NotVerified with `why`, and the write is
  // dropped.
  void notVerified(const std::string& why) {
    for (ConfigureField field : writing->fields)
      current().writes.push_back({field, FieldText(request().wanted, field).value_or(""),
                                  WriteVerdict::NotVerified, why});
    writing.reset();
  }

  std::optional<engine::Exchange> next(const engine::ExchangeResult* previous) {
    // The engine's first call has no previous result; it starts the first request.
    if (!previous) return startChannel();
    InstrumentConfiguration& c = current();
    switch (step) {
      case Step::Channel: {
        // A reply that came but was not accepted is a refusal in the channel command's own words;
        // no reply at all takes the exchange's status.
        if (!Accepted(*previous)) {
          return endChannel(previous->good()
                                ? JobStatus{JobStatus::Kind::Refused, RefusalWords(*previous)}
                                : StatusOf(*previous));
        }
        step = Step::Identity;
        const std::string name = where() + " " + CommandWords(0);
        progress(name);
        auto self = this;
        return HartExchange(name, hart::Command0Frame(preambles, true), link,
                            HartDecode(0, [self](hart::HartReplyCheck check) {
                              InstrumentReading reading;
                              reading.identityReply = std::move(check);
                              // Only the revision is taken here; it decides whether command 20 is
                              // read and command 22 refused. The identity comes from the exchange
                              // result in the Identity step.
                              self->current().hartRevision = HartRevisionOf(reading);
                            }));
      }
      case Step::Identity:
        if (!previous->good()) return endChannel(StatusOf(*previous));
        // Every later frame is addressed with this identity; without it the channel ends refused.
        c.identity = IdentityOf(*previous);
        if (!c.identity)
          return endChannel({JobStatus::Kind::Refused, previous->name + ": the reply holds no identity"});
        return nextRead();
      case Step::Found:
        if (!previous->good()) return endChannel(StatusOf(*previous));
        // An error reply to a read becomes a note and the reads go on; the values it would have
        // told stay absent from asFound.
        if (const auto error = errorOf(*reply->command)) {
          c.notes.push_back(CommandWords(*reply->command) + ": " + *error);
        } else if (reply->universal) {
          TakeValues(reply->universal->values, c.asFound);
          // asLeft starts as the values found and later changes only by read backs, so write plans
          // compare against the latest known values.
          c.asLeft = c.asFound;
          const auto* info = std::get_if<hart::DeviceInformation>(&reply->universal->values);
          // Only command 15's reply carries the write-protect code; any code other than
          // kWriteProtected counts as writable.
          if (info && info->writeProtect) c.writeProtected = *info->writeProtect == hart::kWriteProtected;
        }
        return nextRead();
      case Step::Write: {
        if (!previous->good()) {
          // No answer to a write ends the channel; endChannel then marks the remaining fields not
          // sent.
          notVerified("sent, but not answered: it may or may not be written");
          return endChannel(StatusOf(*previous));
        }
        // An error answer refuses every field of the write; the read back is skipped and the next
        // write planned.
        if (const auto error = errorOf(writing->command)) {
          for (ConfigureField field : writing->fields)
            c.writes.push_back({field, FieldText(request().wanted, field).value_or(""),
                                WriteVerdict::Refused, "refused: " + *error});
          writing.reset();
          ++stepNo;  // no read back
          return nextWrite();
        }
        // errorOf passed, so the reply and its code are present; a warning's words are kept in
        // warning_ across the read back.
        const hart::ResponseMeaning meaning =
            hart::UniversalResponse(writing->command, *reply->responseCode);
        warning_ = meaning.kind == hart::ResponseKind::Warning ? meaning.words : std::string();
        step = Step::ReadBack;
        return hartExchange(writing->readBack, {});
      }
      case Step::ReadBack: {
        const std::string read = CommandWords(writing->readBack);
        if (!previous->good()) {
          notVerified("written, but " + read + " was not answered: not read back");
          return endChannel(StatusOf(*previous));
        }
        // The write stays unconfirmed, but the channel carries on with the next write.
        if (const auto error = errorOf(writing->readBack)) {
          notVerified("written, but " + read + " answered " + *error + ": not read back");
          return nextWrite();
        }
        // Only values the read back told overwrite asLeft; judgeWrite then compares them with what
        // was wanted.
        if (reply->universal) TakeValues(reply->universal->values, c.asLeft);
        judgeWrite(warning_);
        return nextWrite();
      }
      case Step::Reset: {
        if (!previous->good()) {
          // No answer to command 38 ends the channel with that status, and flagReset keeps the
          // reason.
          c.flagReset = "not reset: " + StatusOf(*previous).words;
          return endChannel(StatusOf(*previous));
        }
        // Reset counts as done only when command 38 was accepted and the device status does not
        // show the configuration-changed bit; a reply without device status counts as reset.
        if (const auto error = errorOf(kResetChangedFlag)) {
          c.flagReset = "refused: " + *error;
        } else if (reply->deviceStatus &&
                   (*reply->deviceStatus & hart::kConfigurationChangedBit) != 0) {
          c.flagReset = "sent, but the instrument still reports its configuration changed";
        } else {
          c.flagReset = "reset";
          c.flagResetDone = true;
        }
        return endChannel({});
      }
    }
    // Every Step case returns inside the switch.
    return std::nullopt;
  }

  // Warning words of the last write, carried from the Write step to judgeWrite; empty when it drew
  // none.
  std::string warning_;
};

}  // namespace

// Fields found as wanted are not in writes, so they never count against the result; flagReset is
// set only when a reset was asked for.
bool AsWished(const InstrumentConfiguration& instrument) {
  if (!instrument.status.done()) return false;
  if (instrument.flagReset && !instrument.flagResetDone) return false;
  return std::all_of(instrument.writes.begin(), instrument.writes.end(),
                     [](const FieldWrite& w) { return w.verdict == WriteVerdict::Written; });
}

// An upper bound: each write is planned against an empty target with no revision, so every field
// asked for looks changed and refused plans count too. Example: tag and damping with a reset asked
// gives writes = 2, so 2 + 5 + 4 + 1 = 12.
int PlannedSteps(const ConfigureRequest& request) {
  int writes = 0;
  const InstrumentTarget nothing;
  for (int command : kWriteOrder)
    if (PlanWrite(command, request.wanted, nothing, std::nullopt)) ++writes;
  return 2 + static_cast<int>(std::size(kFoundReads)) + 2 * writes +
         (request.resetConfigurationChanged ? 1 : 0);
}

engine::Job ConfigureJob(std::vector<ConfigureRequest> requests, LinkKind link,
                         int preambleSetting, ProgressFn onProgress, ConfigureDone onDone) {
  // Shared so the job's callbacks and the decoders work on one machine that outlives
  // ConfigureJob's return.
  auto configuring = std::make_shared<Configuring>();
  configuring->requests = std::move(requests);
  configuring->link = link;
  configuring->preambles = preambleSetting;
  configuring->onProgress = std::move(onProgress);
  // A shared slot filled by the callback given to ModeGuardedJob and copied into the result by
  // inner.onDone.
  auto mode = std::make_shared<ModeOutcome>();
  engine::Job inner;
  inner.name = "instrument configuration";
  inner.policy = {.atNoAnswer = false, .atBadReply = false};  // a silent channel is noted
  inner.next = [configuring](const engine::ExchangeResult* previous) {
    return configuring->next(previous);
  };
  inner.onDone = [configuring, mode, onDone = std::move(onDone)](const engine::JobReport& report) {
    ConfigureResult& result = configuring->result;
    result.status = StatusOf(report);
    result.mode = *mode;
    // When the job stopped or the link failed mid-channel, endChannel never ran for the last
    // request.
    if (!result.status.done() && !result.instruments.empty()) {
      // Stopped or the link gone: the channel under way ends with the job.
      InstrumentConfiguration& last = result.instruments.back();
      // at still inside requests means endChannel did not close the last record: a write in flight
      // becomes not verified, the remaining fields not sent, and the job's status becomes the
      // channel's.
      if (last.status.done() && configuring->at < configuring->requests.size()) {
        if (configuring->writing) configuring->notVerified("sent, but the job ended before it was read back");
        configuring->notSent(result.status.words);
        last.status = result.status;
      }
    }
    // With no onDone given, the result stays only in the machine.
    if (onDone) onDone(result);
  };
  return ModeGuardedJob(std::move(inner), link,
                        [mode](const ModeOutcome& outcome) { *mode = outcome; });
}

}  // namespace kv::jobs
