// The HART field instrument behind each channel, reached in transparent mode. It answers
// command 0 at its polling address (0, unless in multidrop) and, at its long address, command 0
// and the universal commands of universal_replies.h (any other command: "command not
// implemented"). Requests to another address, or with a bad checksum, get no answer.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "hart/hart_identity.h"
#include "hart/reply_frames.h"
#include "sim/instrument_state.h"
#include "sim/instrument_status.h"
#include "sim/universal_replies.h"

namespace kv::sim {

constexpr int kReplyPreambles = hart::kDefaultReplyPreambles;

hart::HartIdentity InstrumentIdentity(int channel);

// The reply frame of the instrument on `channel`, in `state`, which its writes change; empty
// when it stays silent. `busy`: command 3 is answered "device is busy" without data.
std::optional<std::string> AnswerHartRequest(std::string_view request, int channel,
                                             InstrumentState& state, double seconds,
                                             Health health = Health::Good, bool busy = false);

}  // namespace kv::sim
