// What an instrument answers to the HART universal commands 1, 2, 3, 7, 8, 9, 12, 13, 14, 15,
// 16, 20 and 48: its process values (process_values.h) and its own data (instrument_table.h).
// A HART 5 instrument lacks the commands that came with HART 6 (7, 9 and 20).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/instrument_status.h"

namespace kv::sim {

constexpr std::uint8_t kSuccess = 0;
constexpr std::uint8_t kTooFewDataBytes = 5;
constexpr std::uint8_t kStatusBytesMismatch = 14;  // command 48's warning
constexpr std::uint8_t kDeviceBusy = 32;
constexpr std::uint8_t kCommandNotImplemented = 64;

struct CommandReply {
  std::uint8_t responseCode = kSuccess;
  std::string data;  // after the two status bytes
};

// The reply of the instrument on `channel` to `command` with `requestData`; "command not
// implemented", without data, for a command it lacks.
CommandReply AnswerUniversalCommand(int channel, std::uint8_t command, std::string_view requestData,
                                    double seconds, Health health);

}  // namespace kv::sim
