// The guard of an instrument's loop current: an instrument a job fixed with command 40 is given
// back to live current with command 40 and 0 mA, and only a reply that says so (0 mA set)
// confirms it; a release that is not confirmed is tried once more. After a stop, which ends a job
// at once, GiveBackJob does the same before the gateway's working mode is set back.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/job.h"
#include "hart/hart_identity.h"
#include "jobs/link_kind.h"
#include "jobs/mode_guard.h"

namespace kv::jobs {

struct FixedInstrument {
  int channel = 0;  // 0-based
  hart::HartIdentity identity;
  double milliamperes = 0;  // the current last asked for
};

struct Released {
  int channel = 0;
  double fixedAt = 0;
  bool confirmed = false;
  // "returned to live current" or why not, ending in MayBeFixedWords.
  std::string words;
};

// "the instrument on channel 3 may still be fixed at 20 mA"
std::string MayBeFixedWords(int channel, double milliamperes);

bool AllReleased(const std::vector<Released>& released);

// The exchanges that release each instrument in turn: the transparent-mode channel command, then
// command 40 with 0 mA; each once more when it fails. The gateway must be in "Transparent Mode".
class ReleaseSteps {
 public:
  ReleaseSteps(std::vector<FixedInstrument> fixed, LinkKind link, int preambleSetting);
  // Null before the first; none when every instrument was tried.
  std::optional<engine::Exchange> next(const engine::ExchangeResult* previous);
  // One per instrument tried, in order; those not reached (a stop) are missing.
  const std::vector<Released>& released() const { return released_; }
  // The instruments not confirmed released, those not reached included.
  std::vector<FixedInstrument> stillFixed() const;

 private:
  std::optional<engine::Exchange> start();
  std::optional<engine::Exchange> release();
  std::optional<engine::Exchange> done(bool confirmed, std::string words);

  std::vector<FixedInstrument> fixed_;
  LinkKind link_;
  int preambles_;
  std::size_t at_ = 0;
  enum class Step { Channel, Release } step_ = Step::Channel;
  int tries_ = 0;
  std::optional<float> set_;  // the current the last reply says is set
  std::string refusal_;       // the last reply's error words
  std::vector<Released> released_;
};

struct GiveBack {
  std::vector<Released> released;
  ModeOutcome mode;  // its restore Done or Failed
};

// After a stop: "Transparent Mode" set (the stop may have come in another), each instrument
// released, and the mode `mode` found set back (tried twice) when it was switched.
engine::Job GiveBackJob(std::vector<FixedInstrument> fixed, ModeOutcome mode, LinkKind link,
                        int preambleSetting, std::function<void(const GiveBack&)> onDone);

}  // namespace kv::jobs
