/*
 * Builds the sequencer that hands out a fixed list in order, ignoring earlier results and ending
 * the job when the list runs out, and names each way a job ends.
 */
#include "engine/job.h"

#include <cstddef>
#include <utility>

namespace kv::engine {

Sequencer InOrder(std::vector<Exchange> exchanges) {
  return [exchanges = std::move(exchanges),
          at = std::size_t{0}](const ExchangeResult*) mutable -> std::optional<Exchange> {
    if (at == exchanges.size()) return std::nullopt;
    return exchanges[at++];
  };
}

const char* JobEndText(JobEnd end) {
  switch (end) {
    case JobEnd::Finished: return "finished";
    case JobEnd::Halted: return "halted";
    case JobEnd::Stopped: return "stopped";
  }
  return "";
}

}  // namespace kv::engine
