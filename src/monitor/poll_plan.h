// Which reads one poll makes for the chosen channels. Each channel publishes ten registers; a
// poll reads them with one request per channel, or with one request for the contiguous range from
// the first chosen channel to the last, whichever needs fewer requests (on a tie, fewer
// registers). A range longer than one read may ask for is split at channel boundaries.
#pragma once
#include <vector>

#include "modbus/modbus_constants.h"

namespace kv::monitor {

struct PlannedRead {
  int start = 0;  // register address, 0-based
  int count = 0;
  std::vector<int> channels;  // the chosen channels (0-based) whose registers it reads

  friend bool operator==(const PlannedRead&, const PlannedRead&) = default;
};

// `channels`: 0-based, each once, in any order. No channels: no reads.
std::vector<PlannedRead> PlanPoll(std::vector<int> channels,
                                  int maxQuantity = modbus::kMaxReadQuantity);

// The registers a plan asks for in all.
int RegistersOf(const std::vector<PlannedRead>& plan);

}  // namespace kv::monitor
