// How a reply goes out: after a delay, in one or more pieces, possibly damaged on purpose.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_options.h"

namespace kv::sim {

struct ReplyPiece {
  int atMs = 0;  // after the request was complete
  std::string bytes;
};

// The reply after the chosen fault: garble flips bits in every second byte, truncate keeps
// the first half, silent keeps nothing.
std::string ApplyFault(std::string_view reply, Fault fault);

// The pieces to send, in order; none for an empty (or silenced) reply.
std::vector<ReplyPiece> PlanReply(std::string_view reply, const Options& options);

}  // namespace kv::sim
