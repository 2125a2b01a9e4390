// The gateway's working mode kept for a job that needs "Transparent Mode" (HART through the
// gateway): the guard reads the mode, sets "Transparent Mode" only when the gateway is in another,
// runs the job, and sets the mode it found back at the end, whether the job finished or one of its
// exchanges failed. While the gateway is in transparent mode it does not answer the control
// system, so the mode is put back whatever happens.
//
// A stop ends an engine's job at once and no frame of it goes out afterwards: the guard's outcome
// then says that the mode is still to be put back, and the owner runs RestoreModeJob once it has
// the link (before its own command). A restore that is refused or not answered is tried once
// more, by the guard and by RestoreModeJob alike. Only a link that is gone, or a gateway that
// refuses or ignores both tries, leaves it undone; the outcome then says that the gateway may be
// left in transparent mode.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/job.h"
#include "jobs/link_kind.h"

namespace kv::jobs {

struct ModeOutcome {
  std::optional<int> found;  // the mode the gateway was in (kWorkingModeNames); empty: not read
  bool switched = false;  // "Transparent Mode" was set (or may have been: its set went unanswered)
  enum class Restore {
    NotNeeded,  // the gateway was in transparent mode already, or nothing was changed
    Done,       // the mode found was set back and the gateway accepted it
    Pending,    // the job was stopped before it could: RestoreModeJob does it
    Failed,     // refused, unanswered, or the link is gone: the gateway may be left in it
  };
  Restore restore = Restore::NotNeeded;
  std::string words;  // Failed: why, in words for the operator
  // On the engine's clock: when the switch to "Transparent Mode" first went out, and when the
  // gateway accepted the mode found again.
  std::optional<std::int64_t> switchedAt, restoredAt;
};

// Every set of the mode found a restore may send: the first try and the one after a failure.
inline constexpr int kRestoreTries = 2;
// The working-mode sets a guard may send: the switch and each try of the restore.
inline constexpr int kGuardModeSets = 1 + kRestoreTries;

// "the gateway was in "MODBUS_RTU Mode", set to "Transparent Mode" and back", ...
std::string ModeOutcomeWords(const ModeOutcome& outcome);

// The restore is not known to have been done (it failed, or is still to be run): the gateway may
// be left in a mode the control system gets no answer in.
bool ModeMayBeLeft(const ModeOutcome& outcome);

// How long the guard kept the gateway from the control system: from the switch to "Transparent
// Mode" sent to the mode found confirmed again. Empty when it did not switch, or the restore is
// not confirmed.
std::optional<std::int64_t> SwitchedMs(const ModeOutcome& outcome);

// "the control system was without data for 12.4 s"
std::string WithoutDataWords(std::int64_t ms);

// `inner` runs between the switch and the restore: its sequencer, its policy (applied by the
// guard, which alone decides when the whole job ends), its onResult for its own exchanges. Its
// onDone gets a report of its own exchanges only (Finished, Halted with the failed exchange's
// words, or Stopped); when the mode query or the switch fails, inner never runs and its report
// says Halted with that exchange's words and result. `onMode` gets the guard's outcome just before.
//
// `innerSwitchesMode`: the inner job sets working modes itself (a loop check reads the registers
// in MODBUS mode between its HART readings), so the mode found is set back at the end even when
// the gateway was in "Transparent Mode" already.
engine::Job ModeGuardedJob(engine::Job inner, LinkKind link,
                           std::function<void(const ModeOutcome&)> onMode,
                           bool innerSwitchesMode = false);

// The frame exchange that sets `mode` (kWorkingModeNames); it may go out again, since setting a
// mode twice does no harm.
engine::Exchange SetModeExchange(int mode, LinkKind link);

// What a restore that failed leaves: "the gateway may be left in "Transparent Mode" and not
// answer the control system".
const std::string& MayBeLeft(const ModeOutcome& outcome);
// The outcome of a set of the mode found: Done when the gateway accepted it, else Failed in words.
void TakeRestore(ModeOutcome& outcome, const engine::ExchangeResult& result);

// The restore's sets of the mode found: one, and one more when it was refused or not answered
// (the gateway may have been busy; setting a mode twice does no harm).
class RestoreTries {
 public:
  // The next set of `mode`; none once one was accepted or both went out.
  std::optional<engine::Exchange> next(int mode, LinkKind link,
                                       const engine::ExchangeResult* previous);

 private:
  int sent_ = 0;
};

// Sets the mode a stopped guard found back (outcome.restore == Pending), trying once more after a
// failure; `onDone` gets the outcome with the restore Done or Failed.
engine::Job RestoreModeJob(ModeOutcome outcome, LinkKind link,
                           std::function<void(const ModeOutcome&)> onDone);

}  // namespace kv::jobs
