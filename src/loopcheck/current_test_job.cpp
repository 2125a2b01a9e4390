/*
 * Runs the loop current test as one engine job, driven one exchange at a time by a shared Test
 * state machine. The gateway settings come first, read from the gateway unless the plan carries
 * them. The rest runs inside a mode-guarded inner job. That job identifies each channel with HART
 * command 0. For each plan point it fixes every active channel's current with command 40 and reads
 * it back with command 2. It then switches to "MODBUS_RTU Mode", reads the gateway's registers,
 * optionally waits for the technician's control-system reading, judges, and switches back. Last,
 * it releases whatever `fixed` still lists.
 */
#include "loopcheck/current_test_job.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "codec/float_text.h"
#include "gateway/channel_frames.h"
#include "gateway/meter_polling.h"
#include "gateway/setting_lists.h"
#include "gateway/setting_words.h"
#include "hart/hart_frames.h"
#include "hart/universal_commands.h"
#include "hart/write_requests.h"
#include "jobs/hart_exchanges.h"
#include "jobs/instruments_job.h"
#include "jobs/read_job.h"
#include "jobs/register_meaning.h"
#include "jobs/text_exchanges.h"
#include "loopcheck/channel_registers.h"
#include "loopcheck/loop_check_plan.h"
#include "monitor/channel_values.h"
#include "monitor/poll_plan.h"

namespace kv::loopcheck {
namespace {

// The HART command numbers sent by hart() and checked by IsErrorResponse: 40 fixes the loop
// current and 2 reads it back.
constexpr int kFixedCurrent = 40;
constexpr int kLoopCurrent = 2;
// Each read in the Ask step is delayed by this much and adds this much to askedFor, so the wait
// for the technician is counted in reads.
constexpr std::int64_t kAskReadEveryMs = 1000;

std::string Ma(double value) { return MaText(value); }
std::string Where(int channel) { return gw::ChannelWords(static_cast<std::size_t>(channel)); }

// One run's state, owned through a shared_ptr by every lambda of the job, so it lives as long as
// the job's callbacks.
struct Test {
  CurrentTestPlan plan;
  jobs::LinkKind link;
  int preambles;
  // Points at the caller's ids, which must outlive the job.
  jobs::TransactionIds* ids;
  jobs::ProgressFn onProgress;
  std::function<void(const CurrentTestResult&)> onDone;
  CurrentTestResult result;

  // The guarded steps.
  enum class Step {
    Identify,      // per channel: the channel command, command 0
    Fix,           // per active channel: the channel command, command 40, command 2
    ToModbus,
    Registers,
    Ask,           // the registers read again while the technician types
    ToTransparent,
    Release,
    Done
  };
  Step step = Step::Identify;
  // The settings queries write into this when the plan carries no settings.
  std::shared_ptr<jobs::ReadResult> read = std::make_shared<jobs::ReadResult>();
  // Served front first by fromQueue; it holds the settings queries first and then each round's
  // register reads.
  std::vector<engine::Exchange> queued;
  bool guardStarted = false;
  engine::Job guard;
  // Makes the guard's first next() see no previous result, since the result on hand then belongs
  // to a settings query.
  bool guardFirst = true;
  std::size_t at = 0;     // channel index in the step under way
  int sub = 0;            // exchange within a channel's step
  std::size_t point = 0;  // of plan.points
  std::vector<int> active;  // channels identified and not dropped out, in order
  std::vector<jobs::FixedInstrument> fixed;  // those command 40 may have fixed
  // Lets a refused command 40 put the channel back where it was.
  std::optional<double> fixedBefore;         // of the channel whose command 40 is out
  std::optional<jobs::ReleaseSteps> release;
  bool inModbus = false;  // the test's own switch went out and was accepted
  // The end of the accepted switch to Modbus; the time up to sending the switch back is added to
  // result.modbusMs.
  std::optional<Millis> modbusFrom;
  std::vector<monitor::PlannedRead> reads;
  std::vector<std::shared_ptr<jobs::ModbusReadResult>> readResults;
  std::shared_ptr<ControlSystemEntry> entry;
  std::int64_t askedFor = 0;
  // Filled by the HartDecode callback of the latest HART exchange.
  std::optional<hart::HartReplyCheck> reply;
  // steps is an estimate that is raised whenever stepNo passes it.
  int stepNo = 0, steps = 0;

  // Finds the result entry of channel c; settings() makes one entry for each of plan.channels, so
  // c must be one of them.
  ChannelCurrentTest& channel(int c) {
    return *std::find_if(result.channels.begin(), result.channels.end(),
                         [c](const ChannelCurrentTest& t) { return t.channel == c; });
  }
  // An empty queue gives nothing, which callers read as that batch being over.
  std::optional<engine::Exchange> fromQueue() {
    if (queued.empty()) return std::nullopt;
    engine::Exchange e = std::move(queued.front());
    queued.erase(queued.begin());
    return e;
  }

  // ---- outside the guard: the settings --------------------------------------------------
  std::optional<engine::Exchange> outer(const engine::ExchangeResult* previous) {
    // The settings come before the guard; once the guard has started, every exchange goes through
    // it, and each exchange sent is reported as progress.
    std::optional<engine::Exchange> e = guardStarted ? guardNext(previous) : settings(previous);
    if (e && onProgress) {
      steps = std::max(steps, ++stepNo);
      onProgress({stepNo, steps, e->name});
    }
    return e;
  }
  // With settings in the plan nothing is read. Otherwise the first call queues a query per
  // channel, and each later call checks the last reply before sending the next one.
  std::optional<engine::Exchange> settings(const engine::ExchangeResult* previous) {
    if (!plan.settings) {
      // A failed query ends the job before anything is fixed; the guard has not started, so
      // outerDone reports the result.
      if (previous && !previous->good()) {
        result.status = {jobs::StatusOf(*previous).kind,
                         "the settings were not read: " + jobs::StatusOf(*previous).words};
        return std::nullopt;
      }
      if (!previous) {
        std::vector<int> all(gw::kChannelCount);
        for (int c = 0; c < gw::kChannelCount; ++c) all[static_cast<std::size_t>(c)] = c;
        queued = jobs::SettingsQueries(link, all, read);
        steps = static_cast<int>(queued.size());
      }
      if (auto e = fromQueue()) return e;
    }
    result.settings = plan.settings ? *plan.settings : read->config;
    result.meterRoundMs = MeterRoundOf(result.settings).ms;
    const int n = static_cast<int>(plan.channels.size());
    const int pointCount = static_cast<int>(plan.points.size());
    // Example: 2 channels, 1 point and a poll plan of 1 read give stepNo + 2 + 4 + (6 + 2 + 1) +
    // 4, that is stepNo + 19.
    steps = stepNo + 2 + 2 * n + pointCount * (3 * n + 2 + static_cast<int>(monitor::PlanPoll(plan.channels).size())) + 2 * n;
    for (int c : plan.channels) {
      ChannelCurrentTest t;
      t.channel = c;
      result.channels.push_back(t);
    }
    engine::Job inner;
    inner.name = "loop current test";
    inner.policy = {.atNoAnswer = false, .atBadReply = false};
    inner.next = [this](const engine::ExchangeResult* p) { return next(p); };
    inner.onDone = [this](const engine::JobReport& report) { innerDone(report); };
    // The mode outcome lands in result.mode for blindMs() to use.
    guard = jobs::ModeGuardedJob(
        std::move(inner), link, [this](const jobs::ModeOutcome& m) { result.mode = m; }, true);
    guardStarted = true;
    return guardNext(nullptr);
  }
  std::optional<engine::Exchange> guardNext(const engine::ExchangeResult* previous) {
    std::optional<engine::Exchange> e = guard.next(guardFirst ? nullptr : previous);
    guardFirst = false;
    // An exhausted guard gets its completion here with an empty report; finishGuard clears it, so
    // the outer job's own end cannot call it again.
    if (!e && guard.onDone) finishGuard({});
    return e;
  }
  void finishGuard(engine::JobReport report) {
    if (!guard.onDone) return;
    report.name = guard.name;
    // The callback is taken out before it runs, so a reentrant call finds it gone and it runs at
    // most once.
    auto done = std::move(guard.onDone);
    guard.onDone = nullptr;
    done(report);
  }
  void outerDone(const engine::JobReport& report) {
    // Once the guard has started, the outer report goes to the guard's completion, if that has not
    // run yet.
    if (guardStarted) return finishGuard(report);
    if (report.end != engine::JobEnd::Finished) result.status = jobs::StatusOf(report);
    if (onDone) onDone(result);
  }
  void innerDone(const engine::JobReport& report) {
    if (report.end != engine::JobEnd::Finished) {
      result.status = jobs::StatusOf(report);
      // Stopped: what was fixed and not released is the owner's to give back.
      std::vector<jobs::FixedInstrument> still = release ? release->stillFixed() : fixed;
      if (release) takeReleased();
      result.stillFixed = std::move(still);
    }
    if (onDone) onDone(result);
  }

  // ---- inside the guard -------------------------------------------------------------------
  engine::Exchange channelCommand(int c) {
    return jobs::SetExchange("transparent mode on " + Where(c), gw::TransparentChannelFrame(c), link);
  }
  engine::Exchange hart(int c, int command, const std::string& data, const std::string& what) {
    const hart::UniversalCommand* row = hart::FindUniversalCommand(command);
    // A frame that cannot be built becomes an empty string. The channel must already have an
    // identity, which holds for active channels.
    const std::string frame =
        hart::UniversalRequestFrame(preambles, true, *channel(c).identity, *row, data).value_or("");
    // Cleared so that a stale reply from an earlier exchange is never judged as this one's.
    reply.reset();
    return jobs::HartExchange(Where(c) + " HART command " + std::to_string(command) + what, frame,
                              link, jobs::HartDecode(command, [this](hart::HartReplyCheck check) {
                                reply = std::move(check);
                              }));
  }
  void drop(int c, jobs::JobStatus status) {
    // The channel keeps its points so far; it only leaves `active`, so later points and register
    // reads skip it.
    channel(c).status = std::move(status);
    active.erase(std::remove(active.begin(), active.end(), c), active.end());
  }
  // The point pushed by startPoint for the current plan point.
  CurrentPoint& pointOf(int c) { return channel(c).points.back(); }

  std::optional<engine::Exchange> next(const engine::ExchangeResult* previous) {
    switch (step) {
      case Step::Identify: return identify(previous);
      case Step::Fix: return fix(previous);
      case Step::ToModbus:
        // A refused switch to Modbus goes straight to the release; inModbus is still false, so no
        // switch back is sent.
        if (!jobs::Accepted(*previous)) {
          result.status = {jobs::JobStatus::Kind::Refused,
                           "\"MODBUS_RTU Mode\" was not set: " + jobs::StatusOf(*previous).words};
          return startRelease();
        }
        inModbus = true;
        modbusFrom = previous->sentAt + previous->elapsed;
        return startRegisters();
      case Step::Registers:
        if (auto e = fromQueue()) return e;
        takeRegisters();
        if (plan.ask) return startAsk();
        return toTransparent();
      case Step::Ask: return ask();
      case Step::ToTransparent:
        // Counted even when the switch back is refused.
        if (modbusFrom) result.modbusMs += previous->sentAt - *modbusFrom;
        modbusFrom.reset();
        if (!jobs::Accepted(*previous)) {
          result.status = {jobs::JobStatus::Kind::Refused, "\"Transparent Mode\" was not set again: " +
                                                               jobs::StatusOf(*previous).words};
          return startRelease();
        }
        inModbus = false;
        ++point;
        return startPoint();
      case Step::Release: return releaseNext(previous);
      case Step::Done: return std::nullopt;
    }
    return std::nullopt;
  }

  // sub 1 means the channel command was answered and sub 2 means command 0 was answered. A channel
  // whose command was refused is skipped without ever sending command 0.
  std::optional<engine::Exchange> identify(const engine::ExchangeResult* previous) {
    if (previous) {
      const int c = plan.channels[at];
      if (sub == 1) {
        if (!jobs::Accepted(*previous)) {
          channel(c).status = previous->good()
                                  ? jobs::JobStatus{jobs::JobStatus::Kind::Refused, jobs::RefusalWords(*previous)}
                                  : jobs::StatusOf(*previous);
          ++at;
          sub = 0;
        } else {
          sub = 2;
          return jobs::HartExchange(Where(c) + " HART command 0", hart::Command0Frame(preambles, true),
                                    link, jobs::HartDecode(0, {}));
        }
      } else {
        // Only a channel with an identity becomes active and can later be fixed.
        channel(c).identity = previous->good() ? jobs::IdentityOf(*previous) : std::nullopt;
        if (channel(c).identity) {
          active.push_back(c);
        } else {
          channel(c).status =
              previous->good()
                  ? jobs::JobStatus{jobs::JobStatus::Kind::Refused, previous->name + ": the reply holds no identity"}
                  : jobs::StatusOf(*previous);
          // A multidrop instrument answers at its own polling address only.
          if (!previous->good())
            channel(c).status.words += " (an instrument in multidrop mode answers only at its own "
                                       "polling address; its current cannot be forced)";
        }
        ++at;
        sub = 0;
      }
    }
    if (at < plan.channels.size()) {
      sub = 1;
      return channelCommand(plan.channels[at]);
    }
    // All channels are done, so the first point starts; with none active, startPoint goes straight
    // to the release.
    return startPoint();
  }

  std::optional<engine::Exchange> startPoint() {
    // The release is reached after the last point or once every channel has dropped out.
    if (point >= plan.points.size() || active.empty()) return startRelease();
    step = Step::Fix;
    at = 0;
    sub = 0;
    for (int c : active) {
      CurrentPoint p;
      p.forced = plan.points[point];
      channel(c).points.push_back(p);
    }
    return fix(nullptr);
  }

  // Works through active[at] in three subs: 1 is the channel command, 2 is command 40 and 3 is
  // command 2.
  std::optional<engine::Exchange> fix(const engine::ExchangeResult* previous) {
    if (previous) {
      const int c = active[at];
      CurrentPoint& p = pointOf(c);
      switch (sub) {
        case 1:  // the channel command
          if (!jobs::Accepted(*previous)) {
            p.words = "not forced: " + (previous->good() ? jobs::RefusalWords(*previous)
                                                          : jobs::StatusOf(*previous).words);
            drop(c, {jobs::JobStatus::Kind::Refused, p.words});
            // drop() erased active[at], so the next channel now sits at `at`; that is why `at` is
            // not advanced.
            return fix(nullptr);
          }
          sub = 2;
          // From the moment the frame may go out the instrument may be fixed: a stop before its
          // reply must still give the loop back.
          fixedBefore = fixedAt(c);
          remember(c, plan.points[point]);
          return hart(c, kFixedCurrent, hart::FixedCurrentRequest(plan.points[point]).data,
                      ", " + Ma(plan.points[point]));
        case 2: {  // command 40
          // A channel without an answer stays in `fixed` at the new value, so the release still
          // frees it.
          if (!previous->good()) {
            // It may have taken the current and lost the reply: it counts as fixed.
            p.words = "command 40 not answered: " + jobs::StatusOf(*previous).words;
            drop(c, jobs::StatusOf(*previous));
            return fix(nullptr);
          }
          // A missing response code counts as a refusal.
          if (!reply->responseCode || hart::IsErrorResponse(kFixedCurrent, *reply->responseCode)) {
            p.words = "not forced: command 40 refused: " +
                      hart::UniversalResponseText(kFixedCurrent, reply->responseCode.value_or(0));
            // A refusal changed nothing: fixed at the point before, or not at all.
            forget(c, fixedBefore);
            drop(c, {jobs::JobStatus::Kind::Refused, p.words});
            return fix(nullptr);
          }
          if (reply->universal)
            if (const auto* v = std::get_if<hart::FixedCurrent>(&reply->universal->values))
              p.set = v->milliamperes;
          sub = 3;
          return hart(c, kLoopCurrent, {}, "");
        }
        case 3:  // command 2
          // A failed command 2 does not drop the channel; it only leaves p.instrument empty.
          if (previous->good() && reply->universal && reply->responseCode &&
              !hart::IsErrorResponse(kLoopCurrent, *reply->responseCode))
            if (const auto* v = std::get_if<hart::LoopCurrentAndPercent>(&reply->universal->values))
              p.instrument = v->loopCurrent;
          ++at;
          sub = 0;
          break;
      }
    }
    if (at < active.size()) {
      sub = 1;
      return channelCommand(active[at]);
    }
    // Every channel dropped out at this point, so there is nothing to read in Modbus and the test
    // goes to the release.
    if (active.empty()) return startRelease();
    step = Step::ToModbus;
    return jobs::SetModeExchange(gw::kModbusRtuMode, link);
  }

  std::optional<double> fixedAt(int c) const {
    for (const jobs::FixedInstrument& f : fixed)
      if (f.channel == c) return f.milliamperes;
    return std::nullopt;
  }
  // Restores the earlier fixed value, or removes the channel when it was not fixed before.
  void forget(int c, std::optional<double> before) {
    if (before) return remember(c, *before);
    fixed.erase(std::remove_if(fixed.begin(), fixed.end(),
                               [c](const jobs::FixedInstrument& f) { return f.channel == c; }),
                fixed.end());
  }
  // Keeps one entry per channel, updated in place. The identity comes from the channel and must be
  // set.
  void remember(int c, double milliamperes) {
    const auto it = std::find_if(fixed.begin(), fixed.end(),
                                 [c](const jobs::FixedInstrument& f) { return f.channel == c; });
    if (it != fixed.end()) {
      it->milliamperes = milliamperes;
    } else {
      fixed.push_back({c, *channel(c).identity, milliamperes});
    }
  }

  // Plans the reads for the active channels, each with a fresh result holder. Only the first read
  // is delayed, so the whole batch waits once.
  std::vector<engine::Exchange> registerReads(Millis delay) {
    reads = monitor::PlanPoll(active);
    readResults.clear();
    std::vector<engine::Exchange> exchanges;
    // A missing slave address in the settings falls back to gw::kMinSlaveAddress.
    const int slave = result.settings.system.slaveAddress.value_or(gw::kMinSlaveAddress);
    for (const monitor::PlannedRead& planned : reads) {
      readResults.push_back(std::make_shared<jobs::ModbusReadResult>());
      exchanges.push_back(jobs::ModbusReadExchange(link, {slave, planned.start, planned.count},
                                                   *ids, readResults.back()));
    }
    if (!exchanges.empty()) exchanges.front().delay = delay;
    return exchanges;
  }
  std::optional<engine::Exchange> startRegisters() {
    step = Step::Registers;
    queued = registerReads(result.meterRoundMs);
    return fromQueue();
  }

  // The first two registers are decoded with the channel's first setting. A measured value becomes
  // p.gateway; any other state is kept as words.
  void takeRegisters() {
    for (int c : active) {
      CurrentPoint& p = pointOf(c);
      std::string why;
      const auto registers = ChannelRegistersOf(reads, readResults, c, why);
      if (!registers) {
        p.words = "the gateway's current register: " + why;
        continue;
      }
      const modbus::ChannelSettings settings =
          jobs::ChannelSettingsOf(result.settings.channels[static_cast<std::size_t>(c)]);
      const monitor::DecodedValue v =
          monitor::DecodeValue((*registers)[0], (*registers)[1], settings[0], 0);
      if (v.state == monitor::ValueState::Measured) {
        p.gateway = v.measured;
      } else {
        p.words = "the gateway's current register reads " + v.text();
      }
    }
  }

  std::optional<engine::Exchange> startAsk() {
    step = Step::Ask;
    entry = std::make_shared<ControlSystemEntry>();
    askedFor = 0;
    // The technician's side fills `entry`, with readings per channel and `done`; ask() polls it
    // after each read.
    plan.ask({plan.points[point], active, entry});
    return ask();
  }
  // While the technician reads the control system the instruments stay fixed and the gateway
  // answers the control system; the job keeps the link by reading the registers again.
  std::optional<engine::Exchange> ask() {
    // Readings for channels no longer active are ignored.
    if (entry->done || askedFor >= kLongestAskMs) {
      for (const auto& [c, value] : entry->readings)
        if (std::find(active.begin(), active.end(), c) != active.end())
          pointOf(c).controlSystem = value;
      // Missing readings are noted only on timeout; when the entry is done, a channel without a
      // reading is judged on the gateway alone.
      if (!entry->done)
        for (int c : active)
          if (!pointOf(c).controlSystem) pointOf(c).words = "the control system's reading was not typed in time";
      return toTransparent();
    }
    askedFor += kAskReadEveryMs;
    // Only the first planned read is sent each time, and its result is not taken again, because
    // takeRegisters ran before this step.
    std::vector<engine::Exchange> again = registerReads(kAskReadEveryMs);
    engine::Exchange e = std::move(again.front());
    e.name += " (waiting for the control system's reading)";
    return e;
  }

  std::optional<engine::Exchange> toTransparent() {
    // Every active point is judged before the switch back.
    for (int c : active) judge(pointOf(c));
    step = Step::ToTransparent;
    return jobs::SetModeExchange(gw::kTransparentMode, link);
  }

  // Without a gateway value the point is not proven. Otherwise the gateway, the control system and
  // the instrument's set value are each checked against the forced current, and the faults replace
  // any earlier words.
  void judge(CurrentPoint& p) const {
    if (!p.gateway) {
      p.verdict = PointVerdict::NotProven;
      if (p.words.empty()) p.words = "the gateway's current was not read";
      return;
    }
    p.difference = *p.gateway - p.forced;
    // A hair over the tolerance is a single's rounding, not a fault.
    const double allowed = plan.toleranceMa + 1e-6;
    std::vector<std::string> faults;
    // Example: forced 12, tolerance 0.1 and gateway 12.15 give a difference of 0.15 > 0.100001, so
    // this fault is recorded and the point fails.
    if (std::abs(*p.difference) > allowed)
      faults.push_back("the gateway publishes " + Ma(*p.gateway) + " for " + Ma(p.forced));
    if (p.controlSystem && std::abs(*p.controlSystem - p.forced) > allowed)
      faults.push_back("the control system shows " + Ma(*p.controlSystem));
    if (p.set && std::abs(*p.set - p.forced) > allowed)
      faults.push_back("the instrument set " + Ma(*p.set));
    p.verdict = faults.empty() ? PointVerdict::Pass : PointVerdict::Fail;
    p.words.clear();
    for (const std::string& f : faults) p.words += (p.words.empty() ? "" : "; ") + f;
  }

  std::optional<engine::Exchange> startRelease() {
    // inModbus is set here only when the switch back was refused. The switch is sent once more; if
    // accepted the test goes on to the next point, and if refused again it goes to the release.
    if (inModbus) {
      // The instruments are reached in "Transparent Mode" only.
      inModbus = false;
      step = Step::ToTransparent;
      return jobs::SetModeExchange(gw::kTransparentMode, link);
    }
    step = Step::Release;
    // The release works from every instrument that `fixed` still lists.
    release.emplace(fixed, link, preambles);
    return releaseNext(nullptr);
  }
  std::optional<engine::Exchange> releaseNext(const engine::ExchangeResult* previous) {
    if (auto e = release->next(previous)) return e;
    takeReleased();
    step = Step::Done;
    return std::nullopt;
  }
  void takeReleased() {
    for (const jobs::Released& r : release->released()) channel(r.channel).released = r;
    // An instrument that is still fixed and has no release record gets an unconfirmed one, so
    // mayBeFixed and the summary report it.
    for (const jobs::FixedInstrument& f : release->stillFixed())
      if (!channel(f.channel).released)
        channel(f.channel).released =
            jobs::Released{f.channel, f.milliamperes, false,
                           "not released: " + jobs::MayBeFixedWords(f.channel, f.milliamperes)};
  }
};

}  // namespace

std::string MaText(double milliamperes) {
  if (!std::isfinite(milliamperes)) return ShortestText(static_cast<float>(milliamperes)) + " mA";
  // Rounds to thousandths of a mA; a result of -0 is printed as 0. Example: 4.00049 rounds to 4,
  // and -0.0004 rounds to -0, shown as 0.
  const double micro = std::round(milliamperes * 1000) / 1000;
  return ShortestText(static_cast<float>(micro == 0 ? 0.0 : micro)) + " mA";
}

// Returns the first problem found, or none when the plan is usable.
std::optional<std::string> CheckCurrentPlan(const std::vector<double>& points, double toleranceMa) {
  if (points.empty()) return "no point to test";
  for (double p : points) {
    if (!std::isfinite(p) || p < kLowestTestCurrent || p > kHighestTestCurrent)
      return "a point must lie between " + Ma(kLowestTestCurrent) + " and " +
             Ma(kHighestTestCurrent) + ", not " + (std::isfinite(p) ? Ma(p) : std::string("that"));
  }
  if (!std::isfinite(toleranceMa) || toleranceMa < 0)
    return "the tolerance must be a finite number of mA, 0 or more";
  return std::nullopt;
}

const char* PointVerdictText(PointVerdict verdict) {
  switch (verdict) {
    case PointVerdict::Pass: return "pass";
    case PointVerdict::Fail: return "fail";
    case PointVerdict::NotProven: return "not proven";
  }
  return "";
}

// A channel passes only with a done status, a point for every plan point, all points passing, and
// a confirmed release.
bool ChannelCurrentTest::passes(std::size_t pointCount) const {
  return status.done() && points.size() == pointCount && released && released->confirmed &&
         std::all_of(points.begin(), points.end(),
                     [](const CurrentPoint& p) { return p.verdict == PointVerdict::Pass; });
}

bool CurrentTestResult::allPass() const {
  // A result with no channels never passes.
  return status.done() && !channels.empty() &&
         std::all_of(channels.begin(), channels.end(),
                     [this](const ChannelCurrentTest& c) { return c.passes(points.size()); });
}

bool CurrentTestResult::mayBeFixed() const {
  if (!stillFixed.empty()) return true;
  return std::any_of(channels.begin(), channels.end(), [](const ChannelCurrentTest& c) {
    return c.released && !c.released->confirmed;
  });
}

// The switched time from the mode outcome less the time spent in Modbus mode; none when the
// outcome gives no switched time.
std::optional<std::int64_t> CurrentTestResult::blindMs() const {
  const std::optional<std::int64_t> away = jobs::SwitchedMs(mode);
  if (!away) return std::nullopt;
  return *away - modbusMs;
}

// Example: "1 of 2 channels pass (test ended early: ...)", followed by each unconfirmed release
// and each instrument still fixed.
std::string CurrentSummaryWords(const CurrentTestResult& result) {
  const auto passed = std::count_if(
      result.channels.begin(), result.channels.end(),
      [&result](const ChannelCurrentTest& c) { return c.passes(result.points.size()); });
  std::string words = std::to_string(passed) + " of " + std::to_string(result.channels.size()) +
                      (result.channels.size() == 1 ? " channel passes" : " channels pass");
  if (!result.status.done()) words += " (test ended early: " + result.status.words + ")";
  for (const ChannelCurrentTest& c : result.channels)
    if (c.released && !c.released->confirmed) words += "; " + c.released->words;
  for (const jobs::FixedInstrument& f : result.stillFixed)
    words += "; " + jobs::MayBeFixedWords(f.channel, f.milliamperes);
  return words;
}

std::int64_t EstimatedCurrentTestMs(const CurrentTestPlan& plan, const gw::GatewayConfig* settings) {
  const auto n = static_cast<std::int64_t>(plan.channels.size());
  const auto points = static_cast<std::int64_t>(plan.points.size());
  const std::int64_t round =
      settings ? MeterRoundOf(*settings).ms : gw::LongestMeterRoundWaitMs();
  // Command 0 per channel, commands 40 and 2 per channel and point, the release per channel.
  const std::int64_t hart = (n + 2 * n * points + n) * gw::kHartTransactionMs;
  return hart + points * round;
}

// Returns a job whose lambdas share one Test. Results are passed to the guard only once it has
// started, so settings replies never reach it. ids is kept by address and must outlive the job.
engine::Job CurrentTestJob(CurrentTestPlan plan, jobs::LinkKind link, int preambleSetting,
                           jobs::TransactionIds& ids, jobs::ProgressFn onProgress,
                           std::function<void(const CurrentTestResult&)> onDone) {
  auto test = std::make_shared<Test>();
  test->result.points = plan.points;
  test->result.toleranceMa = plan.toleranceMa;
  test->plan = std::move(plan);
  test->link = link;
  test->preambles = preambleSetting;
  test->ids = &ids;
  test->onProgress = std::move(onProgress);
  test->onDone = std::move(onDone);
  engine::Job job;
  job.name = "loop current test";
  job.policy = {.atNoAnswer = false, .atBadReply = false};
  job.next = [test](const engine::ExchangeResult* previous) { return test->outer(previous); };
  job.onResult = [test](const engine::ExchangeResult& r) {
    if (test->guardStarted && test->guard.onResult) test->guard.onResult(r);
  };
  job.onDone = [test](const engine::JobReport& report) { test->outerDone(report); };
  return job;
}

}  // namespace kv::loopcheck
