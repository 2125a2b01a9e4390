// The loop check as one job of the exchange engine, inside the mode guard: for the chosen
// channels it reads the settings that give the registers their meaning (unless it is given
// them), then in "Transparent Mode" each instrument's identity, tag, range and variables
// (commands 0, 13, 15, 3, and 48 when asked to by the status); sets "MODBUS_RTU Mode", waits
// until the gateway has polled its meters in that mode (gw::MeterRoundWaitMs) and reads the
// channels' registers; sets "Transparent Mode" and reads command 3 once more, so that a value
// that moves is bracketed; and compares (loop_compare.h). The guard sets the working mode the
// gateway was found in back at the end, whatever happened.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/job.h"
#include "gateway/gateway_config.h"
#include "jobs/instruments_job.h"
#include "jobs/job_status.h"
#include "jobs/link_kind.h"
#include "jobs/modbus_job.h"
#include "jobs/mode_guard.h"
#include "jobs/progress.h"
#include "loopcheck/loop_compare.h"

namespace kv::loopcheck {

struct LoopCheckPlan {
  std::vector<int> channels;  // 0-based, in the order checked
  Tolerances tolerances;
  // What the registers mean (system settings and every channel's); none: the job reads them.
  std::optional<gw::GatewayConfig> settings;
};

struct ChannelResult {
  ChannelCheck check;
  jobs::InstrumentReading instrument;  // the first HART reading: identity, tag, range, status
  HartSide hart;
  std::string modbusWords;  // the register read's words when it failed
};

struct LoopCheckResult {
  // Done: every step was tried and each channel has its verdict. Otherwise why the check ended
  // early (settings not read, a mode not set, the operator's stop, the link gone); channels that
  // were not compared are then missing.
  jobs::JobStatus status;
  jobs::ModeOutcome mode;
  gw::GatewayConfig settings;  // as used
  Tolerances tolerances;
  std::int64_t modbusWaitMs = 0;        // the wait for the gateway's meter round
  std::vector<ChannelResult> channels;  // in the plan's order, once compared

  int passed() const;
  bool allPass() const;  // done, and every channel checked passed
};

using LoopCheckDone = std::function<void(const LoopCheckResult&)>;

// `ids` gives the MODBUS TCP requests their transaction ids and must outlive the job.
engine::Job LoopCheckJob(LoopCheckPlan plan, jobs::LinkKind link, int preambleSetting,
                         jobs::TransactionIds& ids, jobs::ProgressFn onProgress,
                         LoopCheckDone onDone);

// About how long the check keeps the gateway from the control system, for the operator's
// question before it: its exchanges at a HART transaction each, and the meter round.
std::int64_t EstimatedDurationMs(const LoopCheckPlan& plan);

// "8 of 8 loops pass"
std::string SummaryWords(const LoopCheckResult& result);

}  // namespace kv::loopcheck
