/*
 * Gives instruments left at a fixed loop current back to live current, one at a time. ReleaseSteps
 * selects each instrument's channel, sends command 40 with 0 mA, and counts the instrument
 * released only when the reply reports exactly 0 mA. GiveBackJob wraps these steps between setting
 * "Transparent Mode" and setting back the gateway mode that was found. Its next and onDone
 * closures share one State. onDone reports every instrument, including those never reached.
 */
#include "jobs/fixed_current.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "codec/float_text.h"
#include "gateway/channel_frames.h"
#include "gateway/setting_lists.h"
#include "gateway/setting_words.h"
#include "hart/universal_commands.h"
#include "hart/write_requests.h"
#include "jobs/hart_exchanges.h"
#include "jobs/job_status.h"
#include "jobs/text_exchanges.h"

namespace kv::jobs {
namespace {

constexpr int kFixedCurrent = 40;
// Counts attempts per instrument, not per step: a refused channel choice and a failed release each
// use one, so an instrument gets at most two attempts.
constexpr int kReleaseTries = 2;

}  // namespace

std::string MayBeFixedWords(int channel, double milliamperes) {
  return "the instrument on " + gw::ChannelWords(static_cast<std::size_t>(channel)) +
         " may still be fixed at " + ShortestText(static_cast<float>(milliamperes)) + " mA";
}

// True for an empty list, as std::all_of is.
bool AllReleased(const std::vector<Released>& released) {
  return std::all_of(released.begin(), released.end(),
                     [](const Released& r) { return r.confirmed; });
}

ReleaseSteps::ReleaseSteps(std::vector<FixedInstrument> fixed, LinkKind link, int preambleSetting)
    : fixed_(std::move(fixed)), link_(link), preambles_(preambleSetting) {}

std::vector<FixedInstrument> ReleaseSteps::stillFixed() const {
  std::vector<FixedInstrument> still;
  for (std::size_t i = 0; i < fixed_.size(); ++i)
    if (i >= released_.size() || !released_[i].confirmed) still.push_back(fixed_[i]);
  return still;
}

std::optional<engine::Exchange> ReleaseSteps::start() {
  if (at_ >= fixed_.size()) return std::nullopt;
  step_ = Step::Channel;
  const int channel = fixed_[at_].channel;
  return SetExchange(
      "transparent mode on " + gw::ChannelWords(static_cast<std::size_t>(channel)) +
          (tries_ > 0 ? " again" : ""),
      gw::TransparentChannelFrame(channel), link_);
}

std::optional<engine::Exchange> ReleaseSteps::release() {
  step_ = Step::Release;
  ++tries_;
  const FixedInstrument& f = fixed_[at_];
  // Cleared before each send so the first attempt's reply cannot be read as the second's.
  set_.reset();
  refusal_.clear();
  const hart::UniversalCommand* row = hart::FindUniversalCommand(kFixedCurrent);
  const std::string frame = hart::UniversalRequestFrame(preambles_, true, f.identity, *row,
                                                        hart::FixedCurrentRequest(0).data)
                                .value_or("");
  return HartExchange(gw::ChannelWords(static_cast<std::size_t>(f.channel)) +
                          " HART command 40, 0 mA: leave fixed current mode" +
                          (tries_ > 1 ? " again" : ""),
                      frame, link_, HartDecode(kFixedCurrent, [this](hart::HartReplyCheck check) {
                        // HartDecode calls this only for a well-formed reply to command 40. A
                        // missing response code or an error code is kept as the refusal, which
                        // next reports as a failure.
                        if (!check.responseCode ||
                            hart::IsErrorResponse(kFixedCurrent, *check.responseCode)) {
                          refusal_ = check.responseWords;
                          return;
                        }
                        if (!check.universal) return;
                        if (const auto* v =
                                std::get_if<hart::FixedCurrent>(&check.universal->values))
                          set_ = v->milliamperes;
                      }));
}

std::optional<engine::Exchange> ReleaseSteps::done(bool confirmed, std::string words) {
  const FixedInstrument& f = fixed_[at_];
  // After the first failure tries_ is 1, so the same instrument starts over from the channel
  // choice; after the second it is 2 and the failure is recorded.
  if (!confirmed && tries_ < kReleaseTries) return start();  // once more, from the channel
  released_.push_back({f.channel, f.milliamperes, confirmed,
                       confirmed ? std::string("returned to live current")
                                 : words + ": " + MayBeFixedWords(f.channel, f.milliamperes)});
  ++at_;
  tries_ = 0;
  return start();
}

std::optional<engine::Exchange> ReleaseSteps::next(const engine::ExchangeResult* previous) {
  if (!previous) return start();
  switch (step_) {
    case Step::Channel:
      if (!Accepted(*previous)) {
        ++tries_;
        // A reply that arrived but said no gives its refusal words; no usable reply gives the
        // exchange's status words.
        return done(false, previous->good() ? RefusalWords(*previous) : StatusOf(*previous).words);
      }
      return release();
    case Step::Release:
      if (!previous->good()) return done(false, StatusOf(*previous).words);
      if (!refusal_.empty()) return done(false, "command 40 refused: " + refusal_);
      if (!set_) return done(false, "the reply to command 40 holds no current");
      // Compared exactly: a reply of 0.01 mA still counts as fixed.
      if (*set_ != 0)
        return done(false, "the reply to command 40 says " + ShortestText(*set_) + " mA is set");
      return done(true, {});
  }
  return std::nullopt;
}

engine::Job GiveBackJob(std::vector<FixedInstrument> fixed, ModeOutcome mode, LinkKind link,
                        int preambleSetting, std::function<void(const GiveBack&)> onDone) {
  struct State {
    ReleaseSteps steps;
    GiveBack result;
    enum class Phase { ToTransparent, Release, Restore } phase = Phase::ToTransparent;
    RestoreTries restoreTries;
  };
  // Read before fixed is moved into the state, where it could no longer be checked.
  const bool release = !fixed.empty();
  auto state = std::make_shared<State>(
      State{ReleaseSteps(std::move(fixed), link, preambleSetting), {{}, std::move(mode)},
            State::Phase::ToTransparent, {}});
  // Restoring runs only when the mode was switched and the found mode is known; otherwise
  // returning none ends the job. The first call passes null so RestoreTries starts fresh.
  const auto restore = [state, link](const engine::ExchangeResult* previous)
      -> std::optional<engine::Exchange> {
    ModeOutcome& m = state->result.mode;
    if (!m.switched || !m.found) return std::nullopt;
    state->phase = State::Phase::Restore;
    return state->restoreTries.next(*m.found, link, previous);
  };
  engine::Job job;
  job.name = "fixed current release";
  job.policy = {.atNoAnswer = false, .atBadReply = false};
  job.next = [state, release, restore, link](const engine::ExchangeResult* previous)
      -> std::optional<engine::Exchange> {
    switch (state->phase) {
      case State::Phase::ToTransparent:
        if (!previous) {
          // With nothing to release, the switch to transparent mode is skipped.
          if (!release) return restore(nullptr);
          // The stop may have come while the gateway was in "MODBUS_RTU Mode".
          return SetModeExchange(gw::kTransparentMode, link);
        }
        state->phase = State::Phase::Release;
        if (!Accepted(*previous)) return restore(nullptr);  // nothing can reach the instruments
        // The steps start with null because the mode reply is not one of their results.
        if (auto e = state->steps.next(nullptr)) return e;
        return restore(nullptr);
      case State::Phase::Release:
        if (auto e = state->steps.next(previous)) return e;
        return restore(nullptr);
      case State::Phase::Restore:
        return restore(previous);
    }
    return std::nullopt;
  };
  job.onDone = [state, onDone = std::move(onDone)](const engine::JobReport& report) {
    GiveBack& r = state->result;
    r.released = state->steps.released();
    // Instruments the steps tried already have an entry; only those never reached, after a refused
    // mode switch or a stop, get one here.
    for (const FixedInstrument& f : state->steps.stillFixed()) {
      if (std::any_of(r.released.begin(), r.released.end(),
                      [&f](const Released& x) { return x.channel == f.channel; }))
        continue;
      r.released.push_back({f.channel, f.milliamperes, false,
                            "not released (" + (report.words.empty() ? std::string("\"Transparent Mode\" was not set") : report.words) +
                                "): " + MayBeFixedWords(f.channel, f.milliamperes)});
    }
    ModeOutcome& m = r.mode;
    if (m.switched && m.found) {
      const engine::ExchangeResult* last = report.results.empty() ? nullptr : &report.results.back();
      // The restore counts only when the job finished while restoring, so the last result is the
      // restore's own reply. Any other end marks it failed with the reason.
      if (state->phase == State::Phase::Restore && last && report.end == engine::JobEnd::Finished) {
        TakeRestore(m, *last);
      } else {
        m.restore = ModeOutcome::Restore::Failed;
        m.words = (report.words.empty() ? std::string("the mode was not set back") : report.words) +
                  ": " + MayBeLeft(m);
      }
    }
    if (onDone) onDone(r);
  };
  return job;
}

}  // namespace kv::jobs
