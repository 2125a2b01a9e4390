// The replies the codec benchmarks decode: what the simulated gateway answers to each request,
// led by filler up to 2048 bytes (the largest chunk the serial link delivers), so that every
// key search runs over nearly the whole reply.
#pragma once
#include <cstddef>
#include <string>

namespace kv::bench {

constexpr std::size_t kReplySize = 2048;

struct CodecInputs {
  std::string systemReply;     // answer to "QQQ#QX#"
  std::string channelReply;    // answer to the channel query, custom meter (every record read)
  std::string identityReply;   // HART command 0, behind a long preamble
  std::string variablesReply;  // HART command 3, behind a long preamble
  std::string bytes;           // 2048 bytes of every value, for the hex display
  std::string hexText;         // `bytes` as the hex text the operator would type
};

// Empty strings where the simulator gave no reply (reported by the caller).
CodecInputs MakeCodecInputs();

}  // namespace kv::bench
