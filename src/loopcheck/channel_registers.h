// A channel's registers found among the register reads of one round, for the loop check and the
// loop current test alike.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jobs/modbus_job.h"
#include "monitor/channel_values.h"
#include "monitor/poll_plan.h"

namespace kv::loopcheck {

// The registers of `channel` from `reads` and their `results` (one each, in order), or none with
// why in `words`: "exception 2", "the read had no good reply", "its registers were not read".
std::optional<monitor::ChannelRegisters> ChannelRegistersOf(
    const std::vector<monitor::PlannedRead>& reads,
    const std::vector<std::shared_ptr<jobs::ModbusReadResult>>& results, int channel,
    std::string& words);

}  // namespace kv::loopcheck
