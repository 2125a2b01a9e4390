/*
 * Finds one channel's registers among the register reads of one round. The first planned read
 * whose channel list holds the channel decides. Its reply is either copied out register by
 * register or turned into the reason left in `words`.
 */
#include "loopcheck/channel_registers.h"

#include <algorithm>

namespace kv::loopcheck {

std::optional<monitor::ChannelRegisters> ChannelRegistersOf(
    const std::vector<monitor::PlannedRead>& reads,
    const std::vector<std::shared_ptr<jobs::ModbusReadResult>>& results, int channel,
    std::string& words) {
  // Reads and results pair by index, so the walk stops at the shorter of the two lists.
  for (std::size_t i = 0; i < reads.size() && i < results.size(); ++i) {
    const monitor::PlannedRead& planned = reads[i];
    if (std::find(planned.channels.begin(), planned.channels.end(), channel) ==
        planned.channels.end())
      continue;
    const jobs::ModbusReadResult& read = *results[i];
    // Only the first read that lists the channel is tried; a bad reply there ends the search
    // without looking at later reads.
    if (!read.reply || read.reply->exceptionCode || !read.reply->wellFormed()) {
      words = read.reply && read.reply->exceptionCode
                  ? "exception " + std::to_string(*read.reply->exceptionCode)
                  : "the read had no good reply";
      return std::nullopt;
    }
    monitor::ChannelRegisters registers{};
    // The offset is the channel's first register less the read's start, so it indexes into the
    // reply's register list.
    const int offset = channel * modbus::kRegistersPerChannel - planned.start;
    for (int r = 0; r < modbus::kRegistersPerChannel; ++r) {
      // A negative offset wraps to a huge index here, so it is also reported as too few registers.
      const auto at = static_cast<std::size_t>(offset + r);
      if (at >= read.reply->registers.size()) {
        words = "the read holds too few registers";
        return std::nullopt;
      }
      registers[static_cast<std::size_t>(r)] = read.reply->registers[at];
    }
    return registers;
  }
  words = "its registers were not read";
  return std::nullopt;
}

}  // namespace kv::loopcheck
