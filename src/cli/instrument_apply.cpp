/*
 * Turns a config file's instrument sections into configure requests, one per channel that has a
 * section, and either lists what those requests cannot send or runs them all in one configure job.
 * ApplyInstruments bounds the job with a deadline sized from the planned exchanges and puts the
 * gateway's working mode back after it. It then prints each instrument's configuration and folds
 * the per-instrument outcomes into one exit code and a count of matches.
 */
#include "cli/instrument_apply.h"

#include <algorithm>

#include "cli/command_support.h"
#include "cli/configuration_print.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_watch.h"
#include "hart/hart_frames.h"
#include "jobs/configure_job.h"

namespace kv::cli {
namespace {

// The channel indexes the file's instruments directly, so ChannelsWithInstruments must yield only
// channels whose section is present for the dereference to hold; only the settings are filled, the
// rest of each request keeps its defaults.
std::vector<jobs::ConfigureRequest> RequestsOf(const config::ConfigFile& file) {
  std::vector<jobs::ConfigureRequest> requests;
  for (int channel : config::ChannelsWithInstruments(file)) {
    jobs::ConfigureRequest request;
    request.channel = channel;
    request.wanted.settings = *file.instruments[static_cast<std::size_t>(channel)];
    requests.push_back(request);
  }
  return requests;
}

}  // namespace

std::vector<std::string> InstrumentSectionRefusals(const config::ConfigFile& file) {
  std::vector<std::string> lines;
  for (const jobs::ConfigureRequest& request : RequestsOf(file))
    for (const std::string& refusal : jobs::CheckTarget(request.wanted))
      lines.push_back("channel " + std::to_string(request.channel + 1) + ": " + refusal);
  return lines;
}

int ApplyInstruments(LinkSession& session, const config::ConfigFile& file, const Console& console) {
  const std::vector<jobs::ConfigureRequest> requests = RequestsOf(file);
  if (requests.empty()) return kSuccess;
  int queries = 1 + jobs::kGuardModeSets;
  // Each planned step counts twice, as an unanswered exchange may go out again: two channels
  // planning 3 and 4 steps give 1 + kGuardModeSets + 14.
  for (const jobs::ConfigureRequest& r : requests) queries += 2 * jobs::PlannedSteps(r);
  std::optional<jobs::ConfigureResult> result;
  {
    InterruptWatch interrupt(session);
    session.run(jobs::ConfigureJob(requests, session.kind(), hart::kDefaultPreambleSetting, nullptr,
                                   [&result](const jobs::ConfigureResult& r) { result = r; }),
                DeadlineFor(queries, 1));
  }
  if (!result) {
    console.error("the instrument configuration did not start");
    return kNoAnswer;
  }
  jobs::ModeOutcome mode = result->mode;
  PutModeBack(session, mode);
  ReportMode(mode, console);
  int code = result->status.done() ? kSuccess : ExitCodeOf(result->status);
  std::size_t asWished = 0;
  for (const jobs::InstrumentConfiguration& c : result->instruments) {
    for (const std::string& line : ConfigurationLines(c)) console.out(line);
    if (jobs::AsWished(c)) {
      ++asWished;
    } else {
      // Silence says less than a refusal: it wins, as it does for a read.
      code = std::max(code, c.status.done() ? static_cast<int>(kNotAsWished)
                                            : static_cast<int>(ExitCodeOf(c.status)));
    }
  }
  const std::string summary = std::to_string(asWished) + " of " +
                              std::to_string(requests.size()) +
                              " instruments read back as the file has them";
  // The summary goes to standard output only when every instrument matches and the job itself
  // finished; otherwise it goes to standard error.
  if (asWished == requests.size() && result->status.done()) {
    console.out(summary);
  } else {
    console.error(summary);
  }
  return ExitCodeWith(code, mode);
}

}  // namespace kv::cli
