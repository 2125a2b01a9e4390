// What a loop check is asked to do, and what that takes: the exchanges it sends (one count for
// the job's progress, the operator's estimate and the command line's time bound) and how long it
// keeps the gateway from the control system.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gateway/gateway_config.h"
#include "loopcheck/loop_compare.h"

namespace kv::loopcheck {

struct LoopCheckPlan {
  std::vector<int> channels;  // 0-based, in the order checked
  Tolerances tolerances;
  // What the registers mean (system settings and every channel's); none: the job reads them.
  std::optional<gw::GatewayConfig> settings;
};

// The second HART reading, after the registers: command 3 once more. The first is the
// Instruments page's read (jobs::InstrumentsReadPlan).
inline constexpr std::array<int, 1> kSecondReadingCommands = {3};

// The exchanges of a check whose instruments all answer, by kind.
struct CheckExchanges {
  int settingsQueries = 0;   // the system query and each channel's, unless the plan has them
  int modeQueries = 1;       // the guard's, before it switches
  int channelCommands = 0;   // "transparent mode on channel n" before each reading
  int hartCommands = 0;      // commands 0, 13, 15 and 3 in the first reading, 3 in the second
  int additionalStatus = 0;  // command 48 in the first reading, only when a reply asks for it
  int registerReads = 0;
  // The guard's switch to "Transparent Mode" and its restore; between them the check's own
  // "MODBUS_RTU Mode" for the registers and "Transparent Mode" for the second reading.
  int modeSets = 4;

  // All of them but command 48.
  int total() const;
};

// For the chosen channels that are not known to be disabled.
CheckExchanges ExchangesOf(const LoopCheckPlan& plan);

struct DurationEstimate {
  std::int64_t ms = 0;
  bool worstCase = false;  // the meter polling interval is not known: its longest is assumed
};

// The wait for the gateway's meter round after "MODBUS_RTU Mode" is set (gw::MeterRoundWaitMs)
// with these settings; a channel whose setting is unknown counts as enabled.
DurationEstimate MeterRoundOf(const gw::GatewayConfig& settings);

// How long the check keeps the gateway from the control system, for the operator's question
// before it: from the switch to "Transparent Mode" to the restore, each HART exchange at a HART
// transaction, each other exchange at a fraction of one, and the meter round.
DurationEstimate EstimatedDuration(const LoopCheckPlan& plan);

// "about 14 s", "at most 95 s (settings not known)"
std::string DurationWords(const DurationEstimate& estimate);

}  // namespace kv::loopcheck
