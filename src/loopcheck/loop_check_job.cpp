/*
 * Runs the loop check as a step machine held in one Check object. The outer job's next sends the
 * settings queries itself, then passes every call to the mode-guarded inner job, whose next walks
 * Step from the first HART reading through the two mode switches and the register reads to the
 * second reading. Each HART reading is an instruments job of its own, driven through Phase, which
 * hands it the previous result and catches its end. Readings, register replies and settings
 * collect in Check until deliver compares every planned channel and hands the LoopCheckResult to
 * onDone. However the job ends, its report reaches deliver through innerDone or outerDone.
 */
#include "loopcheck/loop_check_job.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "gateway/setting_lists.h"
#include "gateway/setting_words.h"
#include "hart/universal_commands.h"
#include "jobs/read_job.h"
#include "jobs/text_exchanges.h"
#include "loopcheck/channel_registers.h"
#include "monitor/channel_values.h"
#include "monitor/poll_plan.h"

namespace kv::loopcheck {
namespace {

// HART command numbers: 3 returns the loop current and dynamic variables, 15 the device
// information with the range values.
constexpr int kDynamicVariables = 3;
constexpr int kDeviceInformation = 15;

// A reply is an error only when both its command and its response code were decoded and HART calls
// that code an error for that command; a reply missing either is not treated as one.
bool IsError(const hart::HartReplyCheck& reply) {
  return reply.command && reply.responseCode &&
         hart::IsErrorResponse(*reply.command, *reply.responseCode);
}

// An error response gives no values, whatever data it carries.
template <typename Values>
std::optional<Values> ValuesIn(const jobs::InstrumentReading& reading, int command) {
  // The first reply to the command that decoded as universal, is no error and holds this type of
  // values is taken; later replies are not looked at.
  for (const hart::HartReplyCheck& reply : reading.replies) {
    if (reply.command != command || !reply.universal || IsError(reply)) continue;
    if (const auto* values = std::get_if<Values>(&reply.universal->values)) return *values;
  }
  return std::nullopt;
}

// Why an instrument that answered gave no values of command 3 to compare; empty when it gave some.
std::string NoValuesWords(const jobs::InstrumentReading& reading) {
  // Only the first reply to command 3 is tested for an error, while the values check below scans
  // every reply to it.
  const auto reply =
      std::find_if(reading.replies.begin(), reading.replies.end(),
                   [](const hart::HartReplyCheck& r) { return r.command == kDynamicVariables; });
  if (reply == reading.replies.end()) {
    return "no reply to command 3" +
           (reading.status.words.empty() ? "" : " (" + reading.status.words + ")") +
           ": no values to compare";
  }
  if (IsError(*reply)) {
    return "the instrument answered command 3 \"" + reply->responseWords + "\" (" +
           std::to_string(*reply->responseCode) + "): no values to compare";
  }
  const auto values = ValuesIn<hart::DynamicVariables>(reading, kDynamicVariables);
  // A reply with neither a loop current nor any variable counts as holding nothing.
  if (!values || (!values->loopCurrent && values->variables.empty()))
    return "the instrument's reply to command 3 holds no values to compare";
  return {};
}

// A job of its own run as one phase of the check: its exchanges until it has no more, then its
// report. Its policy never halts it, so that running out is how it ends.
struct Phase {
  engine::Job job;
  // Keeps the caller's previous result from reaching the wrapped job on its first call, since that
  // result belongs to an exchange the phase did not send.
  bool started = false;

  std::optional<engine::Exchange> next(const engine::ExchangeResult* previous) {
    std::optional<engine::Exchange> exchange = job.next(started ? previous : nullptr);
    started = true;
    // Running out is how the wrapped job ends: its onDone gets an empty report bearing its name.
    if (!exchange) finish({});
    return exchange;
  }
  void result(const engine::ExchangeResult& r) const {
    // Results that arrive before the phase sent anything belong to another exchange and are
    // dropped.
    if (started && job.onResult) job.onResult(r);
  }
  void finish(engine::JobReport report) {
    if (!job.onDone) return;
    report.name = job.name;
    // onDone is moved out and cleared before the call, so a later finish, such as the engine's end
    // report after a phase that already ran out, does nothing and the report is handled once.
    const auto onDone = std::move(job.onDone);
    job.onDone = nullptr;
    onDone(report);
  }
};

// Holds every step's state for one check; the outer job's functions keep it alive through a
// shared_ptr, and the inner job's functions, kept inside guarded, reach it through this.
struct Check {
  LoopCheckPlan plan;
  jobs::LinkKind link;
  int preambles;
  jobs::TransactionIds* ids;
  jobs::ProgressFn onProgress;
  LoopCheckDone onDone;
  LoopCheckResult result;

  // Done is reached through finish after the second reading or through end when a step fails; next
  // then sends nothing more.
  enum class Step { Settings, FirstHart, ToModbus, Registers, ToTransparent, SecondHart, Done };
  Step step = Step::Settings;
  // Handed to the settings queries for their replies; startGuard takes its config once the queue
  // is empty.
  std::shared_ptr<jobs::ReadResult> read = std::make_shared<jobs::ReadResult>();
  std::vector<engine::Exchange> queued;  // of the step under way
  std::optional<Phase> guarded;          // the mode guard around the steps after the settings
  std::optional<Phase> phase;            // a HART reading
  std::vector<int> enabled;              // the chosen channels that are not disabled
  // Filled by each HART phase's onDone, also with what a stopped phase had read so far.
  std::vector<jobs::InstrumentReading> first, second;
  // Built side by side, readResults[i] for reads[i], and passed together to ChannelRegistersOf.
  std::vector<monitor::PlannedRead> reads;
  std::vector<std::shared_ptr<jobs::ModbusReadResult>> readResults;
  std::optional<Millis> modbusFrom;  // when "MODBUS_RTU Mode" was accepted
  // stepNo counts the exchanges sent; steps is the expected total, redone in startGuard once the
  // enabled channels are known.
  int stepNo = 0, steps = 0;

  std::optional<engine::Exchange> fromQueue() {
    if (queued.empty()) return std::nullopt;
    engine::Exchange e = std::move(queued.front());
    queued.erase(queued.begin());
    return e;
  }
  // The nullopt it returns ends whichever job's next called it, with the given status kept in the
  // result.
  std::optional<engine::Exchange> end(jobs::JobStatus status) {
    result.status = std::move(status);
    step = Step::Done;
    return std::nullopt;
  }

  // The whole check: the settings while the gateway still serves the control system, then the
  // guarded steps. Every exchange that goes out counts for the progress.
  std::optional<engine::Exchange> outer(const engine::ExchangeResult* previous) {
    std::optional<engine::Exchange> exchange =
        guarded ? guarded->next(previous) : settings(previous);
    // Capped because more can go out than counted, such as command 48, which total leaves out: a
    // 43rd exchange of 42 shows as 42 of 42.
    if (exchange && onProgress) onProgress({std::min(++stepNo, steps), steps, exchange->name});
    return exchange;
  }
  std::optional<engine::Exchange> settings(const engine::ExchangeResult* previous) {
    if (!plan.settings) {
      // Each settings reply is judged as it returns; the first failure ends the check before the
      // guard is created, so no mode is switched.
      if (previous && !previous->good())
        return end({jobs::StatusOf(*previous).kind,
                    "the settings were not read: " + jobs::StatusOf(*previous).words});
      if (!previous) {
        // All channels' settings are read, not only the chosen ones, since the meter round wait
        // counts every enabled channel.
        std::vector<int> all(gw::kChannelCount);
        for (int c = 0; c < gw::kChannelCount; ++c) all[static_cast<std::size_t>(c)] = c;
        queued = jobs::SettingsQueries(link, all, read);
      }
      if (auto e = fromQueue()) return e;
    }
    // Reached once the queue is empty, or on the first call when the plan brought its settings.
    return startGuard();
  }
  std::optional<engine::Exchange> startGuard() {
    // Only a channel known to be disabled is skipped: an unknown enable setting counts as enabled.
    result.settings = plan.settings ? *plan.settings : read->config;
    for (int c : plan.channels)
      if (result.settings.channels[static_cast<std::size_t>(c)].enable != false)
        enabled.push_back(c);
    // Those to come, now that the settings tell which channels are enabled.
    LoopCheckPlan known = plan;
    known.settings = result.settings;
    // Example: three chosen channels, one found disabled, after 1 + kChannelCount settings
    // queries: steps is that count plus the exchanges of two channels, with no settings queries.
    steps = stepNo + ExchangesOf(known).total();
    step = Step::FirstHart;
    engine::Job inner;
    inner.name = "loop check";
    inner.policy = {.atNoAnswer = false, .atBadReply = false};  // the check decides
    inner.next = [this](const engine::ExchangeResult* previous) { return next(previous); };
    inner.onDone = [this](const engine::JobReport& report) { innerDone(report); };
    // The guard reports its mode outcome into result.mode, which blindMs reads.
    guarded.emplace(Phase{jobs::ModeGuardedJob(
        std::move(inner), link, [this](const jobs::ModeOutcome& m) { result.mode = m; }, true)});
    // The guard's first exchange goes out on this same call, so the outer next does not come back
    // empty between the settings and the guarded steps.
    return guarded->next(nullptr);
  }
  // The guarded steps' report, after the guard has told its outcome.
  void innerDone(const engine::JobReport& report) {
    // A stop or a dead link ends a HART phase too: what it read so far counts.
    if (phase) phase->finish(report);
    // Only an unfinished report replaces the status; a step that ended through end has already set
    // its own.
    if (report.end != engine::JobEnd::Finished) result.status = jobs::StatusOf(report);
    deliver();
  }
  // The outer job's report: when the guard ran, it tells its own.
  void outerDone(const engine::JobReport& report) {
    // Once the guard exists, delivery goes through its phase and innerDone, so this path does not
    // deliver a second time.
    if (guarded) return guarded->finish(report);
    if (report.end != engine::JobEnd::Finished) result.status = jobs::StatusOf(report);
    deliver();
  }
  void deliver() {
    // Comparing at delivery, whatever the ending, gives verdicts to the channels read before a
    // stop.
    compare();
    if (onDone) onDone(result);
  }

  std::optional<engine::Exchange> startFirstHart() {
    // Its onDone copies the readings into first, which startRegisters, startSecondHart and compare
    // all use.
    phase.emplace(Phase{jobs::UnguardedInstrumentsJob(
        jobs::InstrumentsReadPlan(enabled), link, preambles, nullptr,
        [this](const jobs::InstrumentsResult& r) { first = r.instruments; })});
    // next now finds phase set and sends the phase's first exchange.
    return next(nullptr);
  }
  std::optional<engine::Exchange> startRegisters() {
    step = Step::Registers;
    // Only channels whose instrument gave values have values to compare.
    std::vector<int> channels;
    // Channels without an identity or without values get no register read; compare judges them
    // without registers.
    for (const jobs::InstrumentReading& r : first)
      if (r.identity && NoValuesWords(r).empty()) channels.push_back(r.channel);
    reads = monitor::PlanPoll(channels);
    result.modbusWaitMs = MeterRoundOf(result.settings).ms;
    // An unset slave address falls back to the gateway's lowest.
    const int slave = result.settings.system.slaveAddress.value_or(gw::kMinSlaveAddress);
    for (const monitor::PlannedRead& planned : reads) {
      readResults.push_back(std::make_shared<jobs::ModbusReadResult>());
      queued.push_back(jobs::ModbusReadExchange(link, {slave, planned.start, planned.count}, *ids,
                                                readResults.back()));
    }
    // Only the first read waits out the meter round, so every register read follows a poll made in
    // "MODBUS_RTU Mode".
    if (!queued.empty()) queued.front().delay = result.modbusWaitMs;
    return fromQueue();
  }
  std::optional<engine::Exchange> startSecondHart() {
    step = Step::SecondHart;
    // Only instruments that gave an identity are read again, and they are handed their identities,
    // so command 0 is not asked twice.
    jobs::InstrumentPlan hart;
    for (const jobs::InstrumentReading& r : first) {
      if (!r.identity) continue;
      hart.channels.push_back(r.channel);
      hart.identities[r.channel] = *r.identity;
    }
    hart.commands.assign(kSecondReadingCommands.begin(), kSecondReadingCommands.end());
    hart.moreStatus = false;
    phase.emplace(Phase{jobs::UnguardedInstrumentsJob(
        std::move(hart), link, preambles, nullptr,
        [this](const jobs::InstrumentsResult& r) { second = r.instruments; })});
    return next(nullptr);
  }

  // The guarded steps: "Transparent Mode" is set when they begin.
  std::optional<engine::Exchange> next(const engine::ExchangeResult* previous) {
    switch (step) {
      case Step::Settings: return std::nullopt;  // the outer job's
      case Step::FirstHart:
      case Step::SecondHart:
        // Only the first reading starts here; startSecondHart sets the second's phase itself.
        if (!phase) return startFirstHart();
        if (auto e = phase->next(previous)) return e;
        // Cleared once its job ran out, so innerDone only finishes a phase still under way.
        phase.reset();
        if (step == Step::SecondHart) return finish();
        step = Step::ToModbus;
        return jobs::SetModeExchange(gw::kModbusRtuMode, link);
      case Step::ToModbus:
        // A reply that came but did not accept the mode becomes Refused; a failed exchange keeps
        // its own kind, such as no answer.
        if (!jobs::Accepted(*previous))
          return end({jobs::StatusOf(*previous).kind == jobs::JobStatus::Kind::Done
                          ? jobs::JobStatus::Kind::Refused
                          : jobs::StatusOf(*previous).kind,
                      "\"MODBUS_RTU Mode\" was not set: " + jobs::StatusOf(*previous).words});
        // From the reply's arrival: sent at 10 000 ms and answered after 150 ms gives 10 150.
        modbusFrom = previous->sentAt + previous->elapsed;
        return startRegisters();
      case Step::Registers:
        if (auto e = fromQueue()) return e;
        step = Step::ToTransparent;
        return jobs::SetModeExchange(gw::kTransparentMode, link);
      case Step::ToTransparent:
        // Taken before the acceptance test, so modbusMs is kept even when the mode is refused:
        // modbusFrom 10 150 and this request sent at 41 150 give 31 000 ms.
        if (modbusFrom) result.modbusMs = previous->sentAt - *modbusFrom;
        // Unlike the switch to "MODBUS_RTU Mode", any failure here, answered or not, is reported
        // as Refused.
        if (!jobs::Accepted(*previous))
          return end({jobs::JobStatus::Kind::Refused, "\"Transparent Mode\" was not set again: " +
                                                          jobs::StatusOf(*previous).words});
        return startSecondHart();
      case Step::Done: return std::nullopt;
    }
    return std::nullopt;
  }

  // The second reading ran out: the status goes back to its default, and innerDone replaces it
  // only if the inner report did not finish.
  std::optional<engine::Exchange> finish() {
    step = Step::Done;
    result.status = {};
    return std::nullopt;
  }

  // A channel missing from a reading leaves that part of its side empty.
  HartSide hartOf(int channel) const {
    HartSide side;
    for (const jobs::InstrumentReading& r : first) {
      if (r.channel != channel) continue;
      side.before = ValuesIn<hart::DynamicVariables>(r, kDynamicVariables);
      if (const auto info = ValuesIn<hart::DeviceInformation>(r, kDeviceInformation)) {
        side.lowerRange = info->lowerRangeValue;
        side.upperRange = info->upperRangeValue;
      }
    }
    for (const jobs::InstrumentReading& r : second)
      if (r.channel == channel) side.after = ValuesIn<hart::DynamicVariables>(r, kDynamicVariables);
    return side;
  }

  // Every compared channel's variables, where a misplaced register could have come from.
  std::vector<OtherValue> othersFor(int channel, const std::vector<int>& channels) const {
    std::vector<OtherValue> others;
    for (int c : channels) {
      const HartSide side = hartOf(c);
      // Index 0, the loop current, is left out: every channel's loop current lies in one range, so
      // a match with another says nothing.
      for (int v = 1; v < monitor::kValuesPerChannel; ++v) {
        // Only other channels' values are offered as where a misplaced register came from.
        if (c == channel) continue;
        if (const auto interval = HartInterval(side, v))
          others.push_back({gw::ChannelWords(static_cast<std::size_t>(c)) + " " + ValueWords(v),
                            interval->first, interval->second});
      }
    }
    return others;
  }

  void compare() {
    // Every planned channel, disabled or never read included, is visited in the plan's order,
    // which result.channels keeps.
    for (int c : plan.channels) {
      ChannelResult channel;
      channel.check.channel = c;
      const gw::ChannelConfig& settings = result.settings.channels[static_cast<std::size_t>(c)];
      const auto reading =
          std::find_if(first.begin(), first.end(),
                       [c](const jobs::InstrumentReading& r) { return r.channel == c; });
      if (reading != first.end()) channel.instrument = *reading;
      // Set even when no reading exists, so a default reading still names its channel.
      channel.instrument.channel = c;
      channel.hart = hartOf(c);
      const std::string noValues =
          channel.instrument.identity ? NoValuesWords(channel.instrument) : std::string();
      // Strictly false, so an unknown enable setting goes on to the HART and register checks;
      // CompareChannel returns not enabled before it reads the empty registers.
      if (settings.enable == false) {
        channel.check = CompareChannel(c, settings, channel.hart, {}, result.tolerances);
      } else if (!channel.instrument.identity) {
        channel.check.verdict = Verdict::NoHartAnswer;
        channel.check.words =
            std::string(VerdictText(Verdict::NoHartAnswer)) +
            (channel.instrument.status.words.empty() ? "" : ": " + channel.instrument.status.words);
      } else if (!noValues.empty()) {
        channel.check.verdict = Verdict::NotProven;
        channel.check.words = std::string(VerdictText(Verdict::NotProven)) + ": " + noValues;
      } else if (const auto registers =
                     ChannelRegistersOf(reads, readResults, c, channel.modbusWords)) {
        channel.check = CompareChannel(c, settings, channel.hart, *registers, result.tolerances,
                                       othersFor(c, plan.channels));
      } else {
        channel.check.verdict = Verdict::NoModbusAnswer;
        channel.check.words =
            std::string(VerdictText(Verdict::NoModbusAnswer)) + ": " + channel.modbusWords;
      }
      // A check that ended early says so; a channel it never got to has no verdict of its own.
      const bool reached = channel.check.verdict != Verdict::NoHartAnswer || reading != first.end();
      if (!result.status.done() && (!reached || channel.check.verdict == Verdict::NoModbusAnswer))
        continue;
      result.channels.push_back(std::move(channel));
    }
  }
};

}  // namespace

// Disabled channels stay in channels but are not counted.
int LoopCheckResult::checked() const {
  return static_cast<int>(
      std::count_if(channels.begin(), channels.end(),
                    [](const ChannelResult& c) { return c.check.verdict != Verdict::NotEnabled; }));
}

int LoopCheckResult::passed() const {
  return static_cast<int>(
      std::count_if(channels.begin(), channels.end(),
                    [](const ChannelResult& c) { return c.check.verdict == Verdict::Pass; }));
}

// A check that ended early never passes as a whole, even if every channel it reached passed.
bool LoopCheckResult::allPass() const {
  return status.done() && !channels.empty() &&
         std::all_of(channels.begin(), channels.end(), [](const ChannelResult& c) {
           return c.check.verdict == Verdict::Pass || c.check.verdict == Verdict::NotEnabled;
         });
}

std::optional<std::int64_t> LoopCheckResult::blindMs() const {
  // Example: 45 000 ms away from the mode found, 31 000 of them in "MODBUS_RTU Mode", gives 14 000
  // ms without data.
  const std::optional<std::int64_t> away = jobs::SwitchedMs(mode);
  if (!away) return std::nullopt;
  return *away - modbusMs;
}

std::string SummaryWords(const LoopCheckResult& result) {
  const int checked = result.checked();
  std::string words = std::to_string(result.passed()) + " of " + std::to_string(checked) +
                      (checked == 1 ? " loop passes" : " loops pass");
  // Every way a loop fell short, so that no loop that was not proven reads as a pass.
  for (const Verdict verdict :
       {Verdict::NotProven, Verdict::Mismatch, Verdict::NoHartAnswer, Verdict::NoModbusAnswer}) {
    // Listed in this fixed order and only when some channel has that verdict.
    const auto count =
        std::count_if(result.channels.begin(), result.channels.end(),
                      [verdict](const ChannelResult& c) { return c.check.verdict == verdict; });
    if (count > 0) words += ", " + std::to_string(count) + " " + VerdictText(verdict);
  }
  if (!result.status.done()) words += " (check ended early: " + result.status.words + ")";
  return words;
}

engine::Job LoopCheckJob(LoopCheckPlan plan, jobs::LinkKind link, int preambleSetting,
                         jobs::TransactionIds& ids, jobs::ProgressFn onProgress,
                         LoopCheckDone onDone) {
  // Shared by the job's functions, so it lives as long as the engine keeps any of them.
  auto check = std::make_shared<Check>();
  check->plan = std::move(plan);
  check->link = link;
  check->preambles = preambleSetting;
  check->ids = &ids;
  check->onProgress = std::move(onProgress);
  check->onDone = std::move(onDone);
  // Copied before the check starts, so a result delivered after an early end still carries the
  // tolerances.
  check->result.tolerances = check->plan.tolerances;
  // A first count, with the settings queries when the plan has no settings and every chosen
  // channel not known to be disabled.
  check->steps = ExchangesOf(check->plan).total();

  engine::Job job;
  job.name = "loop check";
  job.policy = {.atNoAnswer = false, .atBadReply = false};  // the check and its guard decide
  job.next = [check](const engine::ExchangeResult* previous) { return check->outer(previous); };
  job.onResult = [check](const engine::ExchangeResult& r) {
    // Forwarded only once the guard exists; settings replies are judged through next's previous
    // instead.
    if (check->guarded) check->guarded->result(r);
  };
  job.onDone = [check](const engine::JobReport& report) { check->outerDone(report); };
  return job;
}

}  // namespace kv::loopcheck
