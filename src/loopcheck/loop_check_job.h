// The loop check as one job of the exchange engine: for the chosen channels it reads the
// settings that give the registers their meaning (unless it is given them) while the gateway
// still serves the control system; then, inside the mode guard, in "Transparent Mode" each
// instrument's identity, tag, range and variables (commands 0, 13, 15, 3, and 48 when asked to
// by the status); sets "MODBUS_RTU Mode", waits until the gateway has polled its meters in that
// mode (gw::MeterRoundWaitMs) and reads the channels' registers; sets "Transparent Mode" and reads
// command 3 once more, so that a value that moves is bracketed; and compares (loop_compare.h).
// The guard sets the working mode the gateway was found in back at the end, whatever happened.
// A loop passes only when it was proven: an instrument that answers but gives no values (an error
// response to command 3, a reply without them, no reply to it) leaves its loop "not proven".
#pragma once
#include <cstdint>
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
#include "loopcheck/loop_check_plan.h"
#include "loopcheck/loop_compare.h"

namespace kv::loopcheck {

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
  std::int64_t modbusWaitMs = 0;  // the wait for the gateway's meter round
  // On the engine's clock, from "MODBUS_RTU Mode" accepted to "Transparent Mode" sent again:
  // while the check read the registers, the control system was answered too.
  std::int64_t modbusMs = 0;
  std::vector<ChannelResult> channels;  // in the plan's order, once compared

  int checked() const;   // the channels compared (all but those not enabled)
  int passed() const;    // proven passes
  bool allPass() const;  // done, and every channel checked passed
  // How long the control system was without data: the guard's time away from the mode found
  // less the check's own time in "MODBUS_RTU Mode". Empty when the gateway was found in
  // "Transparent Mode", so that the check kept nothing from the control system, or when the mode
  // found is not known to be back.
  std::optional<std::int64_t> blindMs() const;
};

using LoopCheckDone = std::function<void(const LoopCheckResult&)>;

// `ids` gives the MODBUS TCP requests their transaction ids and must outlive the job.
engine::Job LoopCheckJob(LoopCheckPlan plan, jobs::LinkKind link, int preambleSetting,
                         jobs::TransactionIds& ids, jobs::ProgressFn onProgress,
                         LoopCheckDone onDone);

// "8 of 8 loops pass", "6 of 8 loops pass, 1 not proven, 1 mismatch"
std::string SummaryWords(const LoopCheckResult& result);

}  // namespace kv::loopcheck
