// The HART field instrument behind each channel, reached in transparent mode. It answers
// command 0 at polling address 0 and, at its long address, command 0, command 3 and (with
// "command not implemented") any other command. Requests with a bad checksum are ignored.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "hart/hart_identity.h"

namespace kv::sim {

constexpr int kReplyPreambles = 5;
constexpr std::uint8_t kCommandNotImplemented = 64;

hart::HartIdentity InstrumentIdentity(int channel);

// The reply frame of the instrument on `channel`; empty when it stays silent.
std::optional<std::string> AnswerHartRequest(std::string_view request, int channel, double seconds);

}  // namespace kv::sim
