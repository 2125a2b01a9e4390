/*
 * Runs an inner job inside a guard that reads the gateway's working mode, switches to transparent
 * mode when needed, and sets the found mode back. One shared Guard is captured by the job's next,
 * onResult and onDone callbacks. Its next() steps through the phases Query, Switch, Inner and
 * Restore, and `phase` tells which exchange the previous result belongs to. result() passes only
 * the inner job's exchanges through, and done() settles the restore outcome before handing the
 * inner job a report of its own. RestoreTries limits the restore sets, both here and in
 * RestoreModeJob, which finishes a restore left pending by a stop.
 */
#include "jobs/mode_guard.h"

#include <memory>
#include <utility>
#include <vector>

#include "gateway/setting_lists.h"
#include "gateway/system_frames.h"
#include "gateway/system_reply.h"
#include "jobs/job_status.h"
#include "jobs/text_exchanges.h"

namespace kv::jobs {
namespace {

// An index outside kWorkingModeNames is shown as a number, so -1 gives "mode -1". A known index
// gives its quoted name.
std::string ModeName(int mode) {
  if (mode < 0 || static_cast<std::size_t>(mode) >= gw::kWorkingModeNames.size())
    return "mode " + std::to_string(mode);
  return "\"" + std::string(gw::kWorkingModeNames[static_cast<std::size_t>(mode)]) + "\"";
}

// MayBeLeft uses this one when the mode found was not transparent mode.
const std::string kMayBeLeft =
    "the gateway may be left in \"Transparent Mode\" and not answer the control system";
// When it was found in transparent mode, an inner job that switched modes may have left it in
// another.
const std::string kMayBeLeftElsewhere =
    "the gateway may be left in another mode than \"Transparent Mode\"";



// The guard's state lives on the heap, so every callback of the job sees the same phase, outcome
// and inner results.
struct Guard {
  engine::Job inner;
  LinkKind link;
  std::function<void(const ModeOutcome&)> onMode;
  // When this is set, entering the inner phase marks the mode as switched, so a restore follows
  // even without a switch of the guard's own.
  bool innerSwitchesMode = false;
  ModeOutcome mode;
  RestoreTries restoreTries;
  enum class Phase { Query, Switch, Inner, Restore } phase = Phase::Query;
  std::vector<engine::ExchangeResult> innerResults;
  // How the inner job ended, once it has.
  std::optional<engine::JobEnd> innerEnd;
  std::string innerWords;

  void endInner(engine::JobEnd end, std::string words) {
    innerEnd = end;
    innerWords = std::move(words);
  }
  // The guard's own exchange that kept the inner job from running stands as its result, so
  // that the inner job's status tells a refusal from no answer.
  void failedBefore(const engine::ExchangeResult& result, std::string words) {
    // Replaces whatever was collected, so the inner job's report holds only the guard exchange
    // that failed.
    innerResults = {result};
    endInner(engine::JobEnd::Halted, std::move(words));
  }
  std::optional<engine::Exchange> restore() {
    // With nothing switched, or no mode known to go back to, the job simply ends. Otherwise the
    // first set of the mode found goes out, with no previous try.
    if (!mode.switched || !mode.found) return std::nullopt;
    phase = Phase::Restore;
    return restoreTries.next(*mode.found, link, nullptr);
  }
  std::optional<engine::Exchange> nextInner(const engine::ExchangeResult* previous) {
    if (innerSwitchesMode) mode.switched = true;  // whatever the mode found, it is set back
    phase = Phase::Inner;
    // An inner job without a sequencer counts as finished at once.
    std::optional<engine::Exchange> next = inner.next ? inner.next(previous) : std::nullopt;
    if (next) return next;
    endInner(engine::JobEnd::Finished, {});
    return restore();
  }
  // The inner job's own policy, which the guard applies so that a failure still restores.
  bool halts(const engine::ExchangeResult& result) const {
    // Only NoAnswer, Garbled and Foreign can halt, each under the inner job's own policy flag. Any
    // other outcome lets the inner job's sequencer go on.
    const bool bad =
        result.outcome == engine::Outcome::Garbled || result.outcome == engine::Outcome::Foreign;
    return (result.outcome == engine::Outcome::NoAnswer && inner.policy.atNoAnswer) ||
           (bad && inner.policy.atBadReply);
  }

  std::optional<engine::Exchange> next(const engine::ExchangeResult* previous) {
    // The first call has no previous result and sends the mode query. A reply without the system
    // marker is foreign. A readable reply may still hold no mode, which is checked below.
    if (!previous) {
      return QueryExchange("working mode query", gw::SystemQueryFrame(), link,
                           [this](std::string_view reply) {
                             const gw::SystemReply r = gw::DecodeSystemReply(reply);
                             if (!r.valid) return engine::Verdict::foreign("no \"QX\" in it");
                             mode.found = r.workingMode;
                             return engine::Verdict::good();
                           });
    }
    switch (phase) {
      case Phase::Query:
        // If the query failed, nothing has been switched, so the job ends without a restore.
        if (!previous->good()) {
          failedBefore(*previous, StatusOf(*previous).words);
          return std::nullopt;
        }
        if (!mode.found) {
          failedBefore(*previous, "working mode query: the reply holds no working mode");
          return std::nullopt;
        }
        // The gateway is in transparent mode already, so the inner job starts at once. `switched`
        // stays false unless the inner job switches modes itself.
        if (*mode.found == gw::kTransparentMode) return nextInner(nullptr);
        phase = Phase::Switch;
        mode.switched = true;  // from the moment the frame may go out
        return SetModeExchange(gw::kTransparentMode, link);
      case Phase::Switch:
        // The send time is recorded whatever the reply. It is cleared below only when the switch
        // is known to have been refused.
        mode.switchedAt = previous->sentAt;
        // Accepted means the switch took effect, so the inner job starts with no previous result.
        if (Accepted(*previous)) return nextInner(nullptr);
        if (previous->good()) {  // refused: nothing changed
          mode.switched = false;
          mode.switchedAt.reset();
          failedBefore(*previous, RefusalWords(*previous));
          return std::nullopt;
        }
        failedBefore(*previous, StatusOf(*previous).words);
        return restore();  // unanswered: it may have taken effect
      case Phase::Inner:
        // The inner job's halt is recorded, but the job goes on to the restore rather than
        // stopping.
        if (halts(*previous)) {
          endInner(engine::JobEnd::Halted, StatusOf(*previous).words);
          return restore();
        }
        // The result is passed on to the inner job's sequencer, which picks its next exchange.
        return nextInner(previous);
      case Phase::Restore:
        // A second set goes out after a first that failed. Once one is accepted or both have gone
        // out, the last result settles the restore.
        if (auto again = restoreTries.next(*mode.found, link, previous)) return again;
        TakeRestore(mode, *previous);
        return std::nullopt;
    }
    return std::nullopt;
  }

  // The guard's own query, switch and restore exchanges never reach the inner job. Without
  // keepResults, only the latest result is kept.
  void result(const engine::ExchangeResult& r) {
    if (phase != Phase::Inner || innerEnd) return;
    if (!inner.keepResults) innerResults.clear();
    innerResults.push_back(r);
    if (inner.onResult) inner.onResult(r);
  }

  void done(const engine::JobReport& report) {
    // A stop or a link failure that came before the inner job ended becomes its end. When the
    // engine finishes, one of next()'s ending paths has already set innerEnd.
    if (report.end != engine::JobEnd::Finished && !innerEnd) endInner(report.end, report.words);
    const bool stopped = report.end == engine::JobEnd::Stopped;
    // Still NotNeeded after a switch means TakeRestore never ran: the restore did not complete.
    if (mode.switched && mode.restore == ModeOutcome::Restore::NotNeeded) {
      if (stopped) {
        mode.restore = ModeOutcome::Restore::Pending;
      } else {  // only a link that failed ends the guard before its restore
        mode.restore = ModeOutcome::Restore::Failed;
        mode.words = report.words + ": " + MayBeLeft(mode);
      }
    }
    // The mode outcome is delivered before the inner job's own onDone.
    if (onMode) onMode(mode);
    if (!inner.onDone) return;
    engine::JobReport own;
    own.name = inner.name;
    own.end = *innerEnd;
    own.words = innerWords;
    own.results = std::move(innerResults);
    // The elapsed time covers the whole guarded job, including the query, switch and restore.
    own.elapsed = report.elapsed;
    inner.onDone(own);
  }
};

}  // namespace

std::string ModeOutcomeWords(const ModeOutcome& outcome) {
  if (!outcome.found) return "the gateway's working mode was not read";
  const std::string was = "the gateway was in " + ModeName(*outcome.found);
  switch (outcome.restore) {
    case ModeOutcome::Restore::NotNeeded: return was + ", left as it was";
    case ModeOutcome::Restore::Done:
      // Done with transparent mode found happens only when the inner job switched modes itself.
      return was + (*outcome.found == gw::kTransparentMode
                        ? ", set back to it"
                        : ", set to \"Transparent Mode\" and back");
    case ModeOutcome::Restore::Pending: return was + ", to be set back";
    case ModeOutcome::Restore::Failed: return was + "; not set back: " + outcome.words;
  }
  return was;
}

// Pending counts too, since the restore has not yet run.
bool ModeMayBeLeft(const ModeOutcome& outcome) {
  return outcome.restore == ModeOutcome::Restore::Failed ||
         outcome.restore == ModeOutcome::Restore::Pending;
}

// For example, a switch sent at 1000 and a restore accepted at 13400 give 12400 ms.
std::optional<std::int64_t> SwitchedMs(const ModeOutcome& outcome) {
  if (!outcome.switchedAt || !outcome.restoredAt) return std::nullopt;
  return *outcome.restoredAt - *outcome.switchedAt;
}

// The value is rounded to tenths of a second. 12449 ms gives 124 tenths and "12.4 s"; 12450 ms
// gives 125 tenths and "12.5 s".
std::string WithoutDataWords(std::int64_t ms) {
  const std::int64_t tenths = (ms + 50) / 100;
  return "the control system was without data for " + std::to_string(tenths / 10) + "." +
         std::to_string(tenths % 10) + " s";
}

// The set is retried on no answer, just like a query.
engine::Exchange SetModeExchange(int mode, LinkKind link) {
  engine::Exchange e =
      SetExchange("set " + ModeName(mode), gw::WorkingModeFrame(gw::Selection(mode)), link);
  e.retries = kQueryRetries;
  return e;
}

engine::Job ModeGuardedJob(engine::Job inner, LinkKind link,
                           std::function<void(const ModeOutcome&)> onMode, bool innerSwitchesMode) {
  auto guard = std::make_shared<Guard>();
  guard->innerSwitchesMode = innerSwitchesMode;
  guard->inner = std::move(inner);
  guard->link = link;
  guard->onMode = std::move(onMode);
  engine::Job job;
  job.name = guard->inner.name;
  // The guard's own policy never halts. It applies the inner job's policy itself through halts(),
  // so a failure still reaches the restore.
  job.policy = {.atNoAnswer = false, .atBadReply = false};  // the guard decides
  job.next = [guard](const engine::ExchangeResult* previous) { return guard->next(previous); };
  job.onResult = [guard](const engine::ExchangeResult& r) { guard->result(r); };
  job.onDone = [guard](const engine::JobReport& report) { guard->done(report); };
  return job;
}

std::optional<engine::Exchange> RestoreTries::next(int mode, LinkKind link,
                                                   const engine::ExchangeResult* previous) {
  // The count persists across calls. The first call sends the set and makes sent_ 1. A refusal
  // leads to a second set named "... again" and makes sent_ 2, after which no more sets are given.
  if ((previous && Accepted(*previous)) || sent_ == kRestoreTries) return std::nullopt;
  engine::Exchange e = SetModeExchange(mode, link);
  if (sent_++ > 0) e.name += " again";
  return e;
}

const std::string& MayBeLeft(const ModeOutcome& mode) {
  // This compares the optional with an int, so it is true only when a mode was found and that mode
  // is transparent.
  return mode.found == gw::kTransparentMode ? kMayBeLeftElsewhere : kMayBeLeft;
}

void TakeRestore(ModeOutcome& mode, const engine::ExchangeResult& result) {
  if (Accepted(result)) {
    mode.restore = ModeOutcome::Restore::Done;
    mode.words.clear();
    // The restore time is when the accepting reply was in: the send time plus the exchange's
    // elapsed time.
    mode.restoredAt = result.sentAt + result.elapsed;
    return;
  }
  mode.restore = ModeOutcome::Restore::Failed;
  // A reply that reads but was not an acceptance is a refusal. Anything else is described in the
  // exchange status's words.
  mode.words =
      (result.good() ? RefusalWords(result) : StatusOf(result).words) + ": " + MayBeLeft(mode);
}

engine::Job RestoreModeJob(ModeOutcome outcome, LinkKind link,
                           std::function<void(const ModeOutcome&)> onDone) {
  // The outcome and the try count sit on the heap, so next and onDone share them across calls.
  auto mode = std::make_shared<ModeOutcome>(std::move(outcome));
  auto tries = std::make_shared<RestoreTries>();
  engine::Job job;
  job.name = "working mode restore";
  job.policy = {.atNoAnswer = false, .atBadReply = false};
  job.next = [mode, tries, link](const engine::ExchangeResult* previous) {
    // With no mode found there is nothing to set, so the job finishes with no results, and onDone
    // records Failed.
    return mode->found ? tries->next(*mode->found, link, previous) : std::nullopt;
  };
  job.onDone = [mode, onDone = std::move(onDone)](const engine::JobReport& report) {
    // The last result is either the accepted set or the second try that failed.
    if (!report.results.empty() && report.end == engine::JobEnd::Finished) {
      TakeRestore(*mode, report.results.back());
    } else {
      mode->restore = ModeOutcome::Restore::Failed;
      mode->words =
          (report.words.empty() ? "the mode was not read" : report.words) + ": " + MayBeLeft(*mode);
    }
    if (onDone) onDone(*mode);
  };
  return job;
}

}  // namespace kv::jobs
