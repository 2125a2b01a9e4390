// hart --write: the instrument on one channel configured through transparent mode, each field
// written only when it differs from what the instrument holds, and read back.
#include <QJsonDocument>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/configuration_print.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_watch.h"
#include "hart/hart_frames.h"
#include "jobs/configure_job.h"

namespace kv::cli {

int RunHartWrite(const CliOptions& options, const Console& console) {
  jobs::ConfigureRequest request{options.channel, *options.hartWrite, options.resetChanged};
  for (const std::string& note : jobs::StoredAsNotes(request.wanted)) console.note(note);
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  std::optional<jobs::ConfigureResult> result;
  // The mode query and the guard's mode sets; then every exchange the request plans, each of
  // which may go out again when unanswered.
  const int queries = 1 + jobs::kGuardModeSets + 2 * jobs::PlannedSteps(request);
  {
    InterruptWatch interrupt(session);
    session.run(jobs::ConfigureJob({request}, session.kind(), hart::kDefaultPreambleSetting,
                                   nullptr,
                                   [&result](const jobs::ConfigureResult& r) { result = r; }),
                DeadlineFor(queries, 1));
  }
  if (!result) {
    console.error("the HART exchange did not start");
    return kNoAnswer;
  }
  jobs::ModeOutcome mode = result->mode;
  PutModeBack(session, mode);
  ReportMode(mode, console);
  if (result->instruments.empty()) {
    console.error(result->status.words);
    return ExitCodeWith(ExitCodeOf(result->status), mode);
  }
  const jobs::InstrumentConfiguration& configured = result->instruments.front();
  if (options.json) {
    QJsonObject root = ConfigurationJson(configured);
    root.insert("workingMode", QString::fromStdString(jobs::ModeOutcomeWords(mode)));
    console.write(QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
  } else {
    for (const std::string& line : ConfigurationLines(configured)) console.out(line);
  }
  int code = kSuccess;
  if (!configured.status.done()) {
    console.error(configured.status.words);
    code = ExitCodeOf(configured.status);
  } else if (!jobs::AsWished(configured)) {
    code = kNotAsWished;
  }
  return ExitCodeWith(code, mode);
}

}  // namespace kv::cli
