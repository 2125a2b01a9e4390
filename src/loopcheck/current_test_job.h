// The loop current test as one job of the exchange engine. It reads the settings that give the
// registers their meaning (unless it is given them) while the gateway still serves the control
// system; then, inside the mode guard, identifies every chosen channel's instrument (command 0)
// before any is forced, and takes each point on all of them together: command 40 fixes each
// instrument's output at the point and command 2 tells what it drives; "MODBUS_RTU Mode", one
// meter round, the channels' current registers; optionally the technician's reading of the
// control system; "Transparent Mode" again. After the last point, and when the test ends early
// for any reason it sees, every instrument it fixed is released (jobs/fixed_current.h) before the
// guard sets the working mode back. A stop ends the job at once: the result then names the
// instruments still fixed, and the owner runs jobs::GiveBackJob before anything else.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/job.h"
#include "gateway/gateway_config.h"
#include "hart/hart_identity.h"
#include "jobs/fixed_current.h"
#include "jobs/job_status.h"
#include "jobs/link_kind.h"
#include "jobs/modbus_job.h"
#include "jobs/mode_guard.h"
#include "jobs/progress.h"

namespace kv::loopcheck {

inline constexpr double kLowestTestCurrent = 3.5;   // mA
inline constexpr double kHighestTestCurrent = 23;   // mA
inline constexpr double kDefaultCurrentTolerance = 0.02;  // mA

// What the control system shows at a point, typed by the technician: the owner fills it and sets
// `done`; the job meanwhile keeps reading the registers (at most kLongestAskMs).
struct ControlSystemEntry {
  std::map<int, double> readings;  // by channel, mA; a channel left out was not read
  bool done = false;
};
inline constexpr std::int64_t kLongestAskMs = 15 * 60 * 1000;

struct AskAt {
  double milliamperes = 0;
  std::vector<int> channels;  // those forced at this point
  std::shared_ptr<ControlSystemEntry> entry;
};

struct CurrentTestPlan {
  std::vector<int> channels;                  // 0-based, in the order tested
  std::vector<double> points = {4, 12, 20};   // mA
  double toleranceMa = kDefaultCurrentTolerance;
  std::optional<gw::GatewayConfig> settings;  // none: the job reads them
  // Set: at each point, once the registers are read, the job asks and waits for the entry.
  std::function<void(const AskAt&)> ask;
};

// Why the points or the tolerance cannot be tested, naming them; none when they can.
std::optional<std::string> CheckCurrentPlan(const std::vector<double>& points, double toleranceMa);

// A current in words to the microampere, which no tolerance of this test goes below: "4 mA",
// "-0.4 mA", "20.013 mA".
std::string MaText(double milliamperes);

enum class PointVerdict { Pass, Fail, NotProven };
const char* PointVerdictText(PointVerdict verdict);  // "pass", "fail", "not proven"

struct CurrentPoint {
  double forced = 0;                     // mA asked for
  std::optional<float> set;              // what command 40's reply says it set
  std::optional<float> instrument;       // command 2's loop current
  std::optional<double> gateway;         // the channel's current register, decoded
  std::optional<double> controlSystem;   // typed by the technician
  std::optional<double> difference;      // gateway - forced
  PointVerdict verdict = PointVerdict::NotProven;
  std::string words;  // why it failed or was not proven; empty for a pass
};

struct ChannelCurrentTest {
  int channel = 0;
  std::optional<hart::HartIdentity> identity;
  // Done unless the channel dropped out: no HART answer, command 40 refused (in multidrop mode,
  // write-protected), silence while forced.
  jobs::JobStatus status;
  std::vector<CurrentPoint> points;
  std::optional<jobs::Released> released;  // none: never fixed

  // Every point taken and passed, and the instrument confirmed back at live current.
  bool passes(std::size_t pointCount) const;
};

struct CurrentTestResult {
  jobs::JobStatus status;  // done unless the test as a whole ended early
  jobs::ModeOutcome mode;
  gw::GatewayConfig settings;
  std::vector<double> points;
  double toleranceMa = 0;
  std::int64_t meterRoundMs = 0;  // the wait at each point
  std::int64_t modbusMs = 0;      // in all, in "MODBUS_RTU Mode", where the control system is answered
  std::vector<ChannelCurrentTest> channels;
  // After a stop: the instruments fixed and not released, for jobs::GiveBackJob.
  std::vector<jobs::FixedInstrument> stillFixed;

  bool allPass() const;
  // An instrument is not known to be back at live current.
  bool mayBeFixed() const;
  std::optional<std::int64_t> blindMs() const;
};

// "2 of 3 channels pass; channel 3: in multidrop mode ..."
std::string CurrentSummaryWords(const CurrentTestResult& result);

// The fewest meter rounds the test needs (one per point) and the time the control system is
// without data at least (the rounds excluded): for the operator's question and the README.
std::int64_t EstimatedCurrentTestMs(const CurrentTestPlan& plan, const gw::GatewayConfig* settings);

// `ids` gives the MODBUS TCP requests their transaction ids and must outlive the job.
engine::Job CurrentTestJob(CurrentTestPlan plan, jobs::LinkKind link, int preambleSetting,
                           jobs::TransactionIds& ids, jobs::ProgressFn onProgress,
                           std::function<void(const CurrentTestResult&)> onDone);

}  // namespace kv::loopcheck
