/*
 * Reads the settings of the instruments on the given channels with one job, bounded by a deadline
 * sized from the plan, and restores and reports the gateway's working mode before it looks at the
 * outcome. A failed job yields nothing and sets the exitCode argument. Otherwise each instrument
 * that answered goes into the map under its channel, and each that did not is named on standard
 * error and raises readings.exitCode.
 */
#include "cli/instrument_reading.h"

#include <algorithm>

#include "cli/command_support.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_watch.h"
#include "gateway/setting_words.h"
#include "hart/hart_frames.h"
#include "jobs/instrument_settings_read.h"
#include "jobs/instruments_job.h"

namespace kv::cli {

std::optional<InstrumentReadings> ReadInstruments(LinkSession& session,
                                                  const std::vector<int>& channels,
                                                  std::string_view missing, const Console& console,
                                                  int& exitCode) {
  const jobs::InstrumentPlan plan = jobs::InstrumentSettingsPlan(channels);
  // The mode query and the guard's sets, each of which goes out again when unanswered; per
  // channel the channel command, command 0 and the commands of the plan.
  const int perChannel = 1 + static_cast<int>(plan.commands.size());
  // For example, 3 channels and a plan of 4 commands give perChannel 5 and 1 + kGuardModeSets + 15
  // queries.
  const int channelCount = static_cast<int>(channels.size());
  const int queries = 1 + jobs::kGuardModeSets + channelCount * perChannel;
  std::optional<jobs::InstrumentsResult> result;
  {
    InterruptWatch interrupt(session);
    session.run(jobs::InstrumentsJob(plan, session.kind(), hart::kDefaultPreambleSetting, nullptr,
                                     [&result](const jobs::InstrumentsResult& r) { result = r; }),
                DeadlineFor(queries, channelCount));
  }
  if (!result) {
    console.error("the instrument read did not start");
    exitCode = kNoAnswer;
    return std::nullopt;
  }
  InstrumentReadings readings;
  readings.mode = result->mode;
  // The mode is put back before the status is checked, so it is restored also when the job failed
  // or was stopped.
  PutModeBack(session, readings.mode);
  ReportMode(readings.mode, console);
  if (!result->status.done()) {
    console.error("reading the instruments over " + session.words() + ": " + result->status.words);
    exitCode = ExitCodeWith(ExitCodeOf(result->status), readings.mode);
    return std::nullopt;
  }
  for (const jobs::InstrumentReading& reading : result->instruments) {
    const jobs::InstrumentSettingsRead read = jobs::SettingsOf(reading);
    // Notes are printed for every reading, answered or not, before its status decides whether its
    // settings are kept.
    for (const std::string& note : read.notes) console.note(note);
    if (reading.status.done()) {
      readings.settings[reading.channel] = read.settings;
      continue;
    }
    console.error(gw::ChannelWords(static_cast<std::size_t>(reading.channel)) + ": " +
                  std::string(missing) + ", the instrument was not read: " + reading.status.words);
    // No answer tells more than a refusal: look at the wiring first.
    readings.exitCode = std::max<int>(readings.exitCode, ExitCodeOf(reading.status));
  }
  return readings;
}

}  // namespace kv::cli
