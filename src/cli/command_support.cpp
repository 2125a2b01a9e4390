/*
 * Runs the steps that every command takes around its LinkSession. It keeps one sequence of
 * transaction ids, sizes a deadline from the number of exchanges, and loads the configuration file
 * so that the error names its path. It also runs the gateway read and turns its status into an
 * exit code, and it restores the working mode after a guarded job. PutModeBack writes the
 * restore's result into the same ModeOutcome that ReportMode then judges, so it must run first.
 */
#include "cli/command_support.h"

#include "cli/exit_codes.h"
#include "engine/exchange.h"
#include "jobs/text_exchanges.h"

namespace kv::cli {

jobs::TransactionIds& Transactions() {
  // A function-local static is built on the first call, so every later call in this process shares
  // the same id sequence.
  static jobs::TransactionIds ids;
  return ids;
}

QDeadlineTimer DeadlineFor(int queries, int sets) {
  constexpr qint64 kMargin = 10000;  // opening, reopening and the gaps between exchanges
  // Each query may go out kQueryRetries more times, so it counts as kQueryRetries + 1 exchanges;
  // each set counts once. If kQueryRetries were 1, then 3 queries and 2 sets would make 3*2+2 = 8
  // exchanges. Widening to qint64 before multiplying keeps the product out of int range.
  const qint64 exchanges = static_cast<qint64>(queries) * (jobs::kQueryRetries + 1) + sets;
  // Every exchange is given the whole reply time-out, plus 10 s for the link itself.
  return QDeadlineTimer(exchanges * engine::kReplyTimeout + kMargin);
}

std::optional<config::ConfigFile> LoadFile(const QString& path, const Console& console) {
  config::LoadResult loaded = config::ReadConfigFile(path);
  if (!loaded.file) {
    // The reader names the path when it cannot read; the loader names the setting.
    const QString error = loaded.error.contains(path) ? loaded.error : path + ": " + loaded.error;
    console.error(error.toStdString());
    return std::nullopt;
  }
  return std::move(*loaded.file);
}

std::optional<jobs::ReadResult> ReadGateway(LinkSession& session, const QDeadlineTimer& deadline,
                                            const Console& console, int& exitCode) {
  std::optional<jobs::ReadResult> read;
  session.run(
      jobs::ReadJob(session.kind(), nullptr, [&read](const jobs::ReadResult& r) { read = r; }),
      deadline);
  // run returned without the job ever reporting, so there is no status to judge.
  if (!read) {
    console.error("the read did not start");
    exitCode = kNoAnswer;
    return std::nullopt;
  }
  // Notes are printed before the status check, so they appear even when the read fails.
  for (const std::string& note : read->notes) console.note(note);
  if (!read->status.done()) {
    console.error("reading the gateway over " + session.words() + ": " + read->status.words);
    exitCode = ExitCodeOf(read->status);
    return std::nullopt;
  }
  return read;
}

void PutModeBack(LinkSession& session, jobs::ModeOutcome& mode) {
  // Only a Pending restore starts a job, so a second call after a finished restore changes
  // nothing.
  if (mode.restore != jobs::ModeOutcome::Restore::Pending) return;
  // The gateway must not stay in transparent mode.
  session.run(
      jobs::RestoreModeJob(mode, session.kind(), [&mode](const jobs::ModeOutcome& m) { mode = m; }),
      DeadlineFor(0, 2));
}

void ReportMode(const jobs::ModeOutcome& mode, const Console& console) {
  // Pending here means no restore reported back, so the gateway may still be in transparent mode,
  // just as with Failed.
  if (mode.restore == jobs::ModeOutcome::Restore::Failed ||
      mode.restore == jobs::ModeOutcome::Restore::Pending) {
    console.error(jobs::ModeOutcomeWords(mode));
  } else {
    console.note(jobs::ModeOutcomeWords(mode));
  }
}

}  // namespace kv::cli
