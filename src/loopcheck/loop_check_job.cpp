#include "loopcheck/loop_check_job.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "gateway/meter_polling.h"
#include "gateway/setting_words.h"
#include "jobs/read_job.h"
#include "jobs/text_exchanges.h"
#include "monitor/channel_values.h"
#include "monitor/poll_plan.h"

namespace kv::loopcheck {
namespace {

constexpr int kTransparent = 0;  // kWorkingModeNames
constexpr int kModbusRtu = 1;
constexpr int kDynamicVariables = 3;
constexpr int kDeviceInformation = 15;
constexpr int kFirstReadSteps = 5;   // channel, commands 0, 13, 15, 3
constexpr int kSecondReadSteps = 2;  // channel, command 3

template <typename Values>
std::optional<Values> ValuesIn(const jobs::InstrumentReading& reading, int command) {
  for (const hart::HartReplyCheck& reply : reading.replies) {
    if (reply.command != command || !reply.universal) continue;
    if (const auto* values = std::get_if<Values>(&reply.universal->values)) return *values;
  }
  return std::nullopt;
}

int EnabledChannels(const gw::GatewayConfig& settings) {
  // A channel whose setting is unknown may be polled: the wait counts it.
  return static_cast<int>(
      std::count_if(settings.channels.begin(), settings.channels.end(),
                    [](const gw::ChannelConfig& c) { return c.enable != false; }));
}

// A job of its own run as one phase of the check: its exchanges until it has no more, then its
// report. Its policy never halts it, so that running out is how it ends.
struct Phase {
  engine::Job job;
  bool started = false;

  std::optional<engine::Exchange> next(const engine::ExchangeResult* previous) {
    std::optional<engine::Exchange> exchange = job.next(started ? previous : nullptr);
    started = true;
    if (!exchange) finish({});
    return exchange;
  }
  void finish(engine::JobReport report) {
    if (!job.onDone) return;
    report.name = job.name;
    const auto onDone = std::move(job.onDone);
    job.onDone = nullptr;
    onDone(report);
  }
};

struct Check {
  LoopCheckPlan plan;
  jobs::LinkKind link;
  int preambles;
  jobs::TransactionIds* ids;
  jobs::ProgressFn onProgress;
  LoopCheckResult result;

  enum class Step { Settings, FirstHart, ToModbus, Registers, ToTransparent, SecondHart, Done };
  Step step = Step::Settings;
  std::shared_ptr<jobs::ReadResult> read = std::make_shared<jobs::ReadResult>();
  std::vector<engine::Exchange> queued;  // of the step under way
  std::optional<Phase> phase;
  std::vector<int> enabled;  // the chosen channels that are not disabled
  std::vector<jobs::InstrumentReading> first, second;
  std::vector<monitor::PlannedRead> reads;
  std::vector<std::shared_ptr<jobs::ModbusReadResult>> readResults;
  int stepNo = 0, steps = 0;

  std::optional<engine::Exchange> counted(std::optional<engine::Exchange> exchange) {
    if (exchange && onProgress) onProgress({std::min(++stepNo, steps), steps, exchange->name});
    return exchange;
  }
  std::optional<engine::Exchange> fromQueue() {
    if (queued.empty()) return std::nullopt;
    engine::Exchange e = std::move(queued.front());
    queued.erase(queued.begin());
    return counted(std::move(e));
  }
  std::optional<engine::Exchange> end(jobs::JobStatus status) {
    result.status = std::move(status);
    step = Step::Done;
    return std::nullopt;
  }

  void countSteps() {
    const bool readSettings = !plan.settings;
    const std::size_t n = plan.channels.size();
    steps = (readSettings ? 1 + gw::kChannelCount : 0) + static_cast<int>(n) * kFirstReadSteps + 2 +
            static_cast<int>(monitor::PlanPoll(plan.channels).size()) +
            static_cast<int>(n) * kSecondReadSteps;
  }

  std::optional<engine::Exchange> startFirstHart() {
    result.settings = plan.settings ? *plan.settings : read->config;
    for (int c : plan.channels)
      if (result.settings.channels[static_cast<std::size_t>(c)].enable != false)
        enabled.push_back(c);
    step = Step::FirstHart;
    jobs::InstrumentPlan hart = jobs::InstrumentsReadPlan(enabled);
    phase.emplace(Phase{jobs::UnguardedInstrumentsJob(
        std::move(hart), link, preambles, nullptr,
        [this](const jobs::InstrumentsResult& r) { first = r.instruments; })});
    return next(nullptr);
  }
  std::optional<engine::Exchange> startRegisters() {
    step = Step::Registers;
    // Only channels whose instrument answered have values to compare.
    std::vector<int> channels;
    for (const jobs::InstrumentReading& r : first)
      if (r.identity) channels.push_back(r.channel);
    reads = monitor::PlanPoll(channels);
    result.modbusWaitMs = gw::MeterRoundWaitMs(result.settings.system.pollingInterval.value_or(0),
                                               EnabledChannels(result.settings));
    const int slave = result.settings.system.slaveAddress.value_or(gw::kMinSlaveAddress);
    for (const monitor::PlannedRead& planned : reads) {
      readResults.push_back(std::make_shared<jobs::ModbusReadResult>());
      queued.push_back(jobs::ModbusReadExchange(link, {slave, planned.start, planned.count}, *ids,
                                                readResults.back()));
    }
    if (!queued.empty()) queued.front().delay = result.modbusWaitMs;
    return fromQueue();
  }
  std::optional<engine::Exchange> startSecondHart() {
    step = Step::SecondHart;
    jobs::InstrumentPlan hart;
    for (const jobs::InstrumentReading& r : first) {
      if (!r.identity) continue;
      hart.channels.push_back(r.channel);
      hart.identities[r.channel] = *r.identity;
    }
    hart.commands = {kDynamicVariables};
    hart.moreStatus = false;
    phase.emplace(Phase{jobs::UnguardedInstrumentsJob(
        std::move(hart), link, preambles, nullptr,
        [this](const jobs::InstrumentsResult& r) { second = r.instruments; })});
    return next(nullptr);
  }

  std::optional<engine::Exchange> next(const engine::ExchangeResult* previous) {
    switch (step) {
      case Step::Settings:
        if (plan.settings) return startFirstHart();
        if (previous && !previous->good())
          return end({jobs::StatusOf(*previous).kind,
                      "the settings were not read: " + jobs::StatusOf(*previous).words});
        if (!previous) {
          std::vector<int> all(gw::kChannelCount);
          for (int c = 0; c < gw::kChannelCount; ++c) all[static_cast<std::size_t>(c)] = c;
          queued = jobs::SettingsQueries(link, all, read);
        }
        if (auto e = fromQueue()) return e;
        return startFirstHart();
      case Step::FirstHart:
      case Step::SecondHart:
        if (auto e = phase->next(previous)) return counted(std::move(e));
        phase.reset();
        if (step == Step::SecondHart) return finish();
        step = Step::ToModbus;
        return counted(jobs::SetModeExchange(kModbusRtu, link));
      case Step::ToModbus:
        if (!jobs::Accepted(*previous))
          return end({jobs::StatusOf(*previous).kind == jobs::JobStatus::Kind::Done
                          ? jobs::JobStatus::Kind::Refused
                          : jobs::StatusOf(*previous).kind,
                      "\"MODBUS_RTU Mode\" was not set: " + jobs::StatusOf(*previous).words});
        return startRegisters();
      case Step::Registers:
        if (auto e = fromQueue()) return e;
        step = Step::ToTransparent;
        return counted(jobs::SetModeExchange(kTransparent, link));
      case Step::ToTransparent:
        if (!jobs::Accepted(*previous))
          return end({jobs::JobStatus::Kind::Refused, "\"Transparent Mode\" was not set again: " +
                                                          jobs::StatusOf(*previous).words});
        return startSecondHart();
      case Step::Done: return std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<engine::Exchange> finish() {
    step = Step::Done;
    result.status = {};
    return std::nullopt;
  }

  // The registers of `channel` from the reads, or why there are none.
  std::optional<std::array<std::uint16_t, modbus::kRegistersPerChannel>> registersOf(
      int channel, std::string& words) const {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const monitor::PlannedRead& planned = reads[i];
      if (std::find(planned.channels.begin(), planned.channels.end(), channel) ==
          planned.channels.end())
        continue;
      const jobs::ModbusReadResult& read = *readResults[i];
      if (!read.reply || read.reply->exceptionCode || !read.reply->wellFormed()) {
        words = read.reply && read.reply->exceptionCode
                    ? "exception " + std::to_string(*read.reply->exceptionCode)
                    : "the read had no good reply";
        return std::nullopt;
      }
      std::array<std::uint16_t, modbus::kRegistersPerChannel> registers{};
      const int offset = channel * modbus::kRegistersPerChannel - planned.start;
      for (int r = 0; r < modbus::kRegistersPerChannel; ++r) {
        const auto at = static_cast<std::size_t>(offset + r);
        if (at >= read.reply->registers.size()) {
          words = "the read holds too few registers";
          return std::nullopt;
        }
        registers[static_cast<std::size_t>(r)] = read.reply->registers[at];
      }
      return registers;
    }
    words = "its registers were not read";
    return std::nullopt;
  }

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
      for (int v = 1; v < monitor::kValuesPerChannel; ++v) {
        if (c == channel) continue;
        if (const auto interval = HartInterval(side, v))
          others.push_back({gw::ChannelWords(static_cast<std::size_t>(c)) + " " + ValueWords(v),
                            interval->first, interval->second});
      }
    }
    return others;
  }

  void compare() {
    for (int c : plan.channels) {
      ChannelResult channel;
      channel.check.channel = c;
      const gw::ChannelConfig& settings = result.settings.channels[static_cast<std::size_t>(c)];
      const auto reading =
          std::find_if(first.begin(), first.end(),
                       [c](const jobs::InstrumentReading& r) { return r.channel == c; });
      if (reading != first.end()) channel.instrument = *reading;
      channel.instrument.channel = c;
      channel.hart = hartOf(c);
      if (settings.enable == false) {
        channel.check = CompareChannel(c, settings, channel.hart, {}, result.tolerances);
      } else if (!channel.hart.before) {
        channel.check.verdict = Verdict::NoHartAnswer;
        channel.check.words =
            std::string(VerdictText(Verdict::NoHartAnswer)) +
            (channel.instrument.status.words.empty() ? "" : ": " + channel.instrument.status.words);
      } else if (const auto registers = registersOf(c, channel.modbusWords)) {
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

int LoopCheckResult::passed() const {
  return static_cast<int>(
      std::count_if(channels.begin(), channels.end(),
                    [](const ChannelResult& c) { return c.check.verdict == Verdict::Pass; }));
}

bool LoopCheckResult::allPass() const {
  return status.done() && !channels.empty() &&
         std::all_of(channels.begin(), channels.end(), [](const ChannelResult& c) {
           return c.check.verdict == Verdict::Pass || c.check.verdict == Verdict::NotEnabled;
         });
}

std::int64_t EstimatedDurationMs(const LoopCheckPlan& plan) {
  // A command-language exchange takes a fraction of a HART transaction.
  constexpr std::int64_t kTextExchangeMs = 200;
  const auto channels = static_cast<std::int64_t>(plan.channels.size());
  const std::int64_t hart = channels * (kFirstReadSteps - 1 + kSecondReadSteps - 1);
  const std::int64_t text = channels * 2 + 4 + (plan.settings ? 0 : 1 + gw::kChannelCount);
  const gw::GatewayConfig settings = plan.settings.value_or(gw::GatewayConfig{});
  return hart * gw::kHartTransactionMs + text * kTextExchangeMs +
         gw::MeterRoundWaitMs(settings.system.pollingInterval.value_or(0),
                              EnabledChannels(settings));
}

std::string SummaryWords(const LoopCheckResult& result) {
  int checked = 0;
  for (const ChannelResult& c : result.channels)
    if (c.check.verdict != Verdict::NotEnabled) ++checked;
  std::string words = std::to_string(result.passed()) + " of " + std::to_string(checked) +
                      (checked == 1 ? " loop passes" : " loops pass");
  if (!result.status.done()) words += " (check ended early: " + result.status.words + ")";
  return words;
}

engine::Job LoopCheckJob(LoopCheckPlan plan, jobs::LinkKind link, int preambleSetting,
                         jobs::TransactionIds& ids, jobs::ProgressFn onProgress,
                         LoopCheckDone onDone) {
  auto check = std::make_shared<Check>();
  check->plan = std::move(plan);
  check->link = link;
  check->preambles = preambleSetting;
  check->ids = &ids;
  check->onProgress = std::move(onProgress);
  check->result.tolerances = check->plan.tolerances;
  check->countSteps();
  auto mode = std::make_shared<jobs::ModeOutcome>();

  engine::Job inner;
  inner.name = "loop check";
  inner.policy = {.atNoAnswer = false, .atBadReply = false};  // the check decides
  inner.next = [check](const engine::ExchangeResult* previous) { return check->next(previous); };
  inner.onDone = [check, mode, onDone = std::move(onDone)](const engine::JobReport& report) {
    // A stop or a dead link ends a HART phase too: what it read so far counts.
    if (check->phase) check->phase->finish(report);
    if (report.end != engine::JobEnd::Finished) check->result.status = jobs::StatusOf(report);
    check->compare();
    check->result.mode = *mode;
    if (onDone) onDone(check->result);
  };
  return jobs::ModeGuardedJob(
      std::move(inner), link, [mode](const jobs::ModeOutcome& m) { *mode = m; }, true);
}

}  // namespace kv::loopcheck
