/*
 * Counts the exchanges a loop check sends, by kind, from its plan, and turns those counts and the
 * gateway's meter polling settings into a time estimate and its words. ExchangesOf feeds both the
 * estimate and the check job's progress; the job also calls MeterRoundOf for its wait before the
 * register reads.
 */
#include "loopcheck/loop_check_plan.h"

#include <algorithm>

#include "gateway/meter_polling.h"
#include "jobs/instruments_job.h"
#include "monitor/poll_plan.h"

namespace kv::loopcheck {
namespace {

// A command-language or MODBUS exchange takes a fraction of a HART transaction.
constexpr std::int64_t kShortExchangeMs = 200;

// Without settings, or with an unknown enable setting, the channel counts as checked.
bool KnownDisabled(const std::optional<gw::GatewayConfig>& settings, int channel) {
  return settings && settings->channels[static_cast<std::size_t>(channel)].enable == false;
}

}  // namespace

int CheckExchanges::total() const {
  return settingsQueries + modeQueries + channelCommands + hartCommands + registerReads + modeSets;
}

CheckExchanges ExchangesOf(const LoopCheckPlan& plan) {
  std::vector<int> checked;
  for (int c : plan.channels)
    if (!KnownDisabled(plan.settings, c)) checked.push_back(c);
  const auto n = static_cast<int>(checked.size());
  const auto firstCommands = static_cast<int>(jobs::InstrumentsReadPlan({}).commands.size());
  CheckExchanges e;
  e.settingsQueries = plan.settings ? 0 : 1 + gw::kChannelCount;
  // One channel command before each of the two HART readings of a channel.
  e.channelCommands = 2 * n;
  // The first reading asks command 0 for the identity, the second knows it.
  e.hartCommands = n * (1 + firstCommands + static_cast<int>(kSecondReadingCommands.size()));
  e.additionalStatus = n;
  e.registerReads = static_cast<int>(monitor::PlanPoll(checked).size());
  return e;
}

DurationEstimate MeterRoundOf(const gw::GatewayConfig& settings) {
  const auto enabled =
      static_cast<int>(std::count_if(settings.channels.begin(), settings.channels.end(),
                                     [](const gw::ChannelConfig& c) { return c.enable != false; }));
  const std::optional<int> interval = settings.system.pollingInterval;
  if (!interval) return {gw::LongestMeterRoundWaitMs(), true};
  return {gw::MeterRoundWaitMs(*interval, enabled), false};
}

DurationEstimate EstimatedDuration(const LoopCheckPlan& plan) {
  const CheckExchanges e = ExchangesOf(plan);
  // The settings queries and the guard's mode query go out before the switch, so the short ones
  // are channel commands, register reads and mode sets: two channels with one register read give 4
  // + 1 + 4 = 9, or 1800 ms.
  const int shortOnes = e.total() - e.settingsQueries - e.modeQueries - e.hartCommands;
  const DurationEstimate round = MeterRoundOf(plan.settings.value_or(gw::GatewayConfig{}));
  return {e.hartCommands * gw::kHartTransactionMs + shortOnes * kShortExchangeMs + round.ms,
          round.worstCase};
}

std::string DurationWords(const DurationEstimate& estimate) {
  // Rounds up to whole seconds: 13 001 ms gives 14 s, 13 000 ms gives 13 s.
  const std::string seconds = std::to_string((estimate.ms + 999) / 1000) + " s";
  return estimate.worstCase ? "at most " + seconds + " (settings not known)" : "about " + seconds;
}

}  // namespace kv::loopcheck
