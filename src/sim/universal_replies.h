// What an instrument answers to the HART universal commands 1, 2, 3, 7, 8, 9, 12, 13, 14, 15,
// 16, 20 and 48: its process values (process_values.h) and its own data (instrument_state.h);
// and how it takes the writes 17, 18, 19, 22, 34, 35, 44, the reset of the configuration
// changed mark (38) and the fixed current (40): sim/write_replies.h. A HART 5 instrument lacks
// the commands that came with HART 6 (7, 9, 20 and 22). A write-protected instrument refuses
// every write and 38 "in write protect mode".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/instrument_state.h"
#include "sim/instrument_status.h"

namespace kv::sim {

constexpr std::uint8_t kSuccess = 0;
constexpr std::uint8_t kPassedParameterTooLarge = 3;
constexpr std::uint8_t kPassedParameterTooSmall = 4;
constexpr std::uint8_t kTooFewDataBytes = 5;
constexpr std::uint8_t kInWriteProtectMode = 7;
constexpr std::uint8_t kStatusBytesMismatch = 14;  // command 48's warning
constexpr std::uint8_t kDeviceBusy = 32;
constexpr std::uint8_t kCommandNotImplemented = 64;

struct CommandReply {
  std::uint8_t responseCode = kSuccess;
  std::string data;  // after the two status bytes
};

// The reply of the instrument on `channel`, in `state`, to `command` with `requestData`; a
// write changes `state`. Without data: "command not implemented" for a command it lacks, "too
// few data bytes" for a request short of what the command needs, and the refusals.
CommandReply AnswerUniversalCommand(int channel, InstrumentState& state, std::uint8_t command,
                                    std::string_view requestData, double seconds, Health health);

}  // namespace kv::sim
