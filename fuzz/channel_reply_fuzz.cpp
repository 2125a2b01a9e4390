// The channel-reply decoder, with the current instrument type taken from the first byte.
#include <cstddef>
#include <cstdint>

#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "checks/gateway_invariants.h"
#include "gateway/channel_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  // Given only to the check, not to the decoder.
  constexpr int kInstrumentCount = 14;
  const std::string_view input = AsText(data, size);
  const TypedReply split = SplitTypedReply(input);
  const ExactCopy reply(split.reply);
  const auto result = kv::gw::DecodeChannelReply(reply.view(), split.currentInstrumentType);
  // The check gets the same copy and type the decoder saw, plus the instrument count, and aborts
  // with the whole input when the result breaks a rule.
  AbortOn(CheckChannelReply(reply.view(), split.currentInstrumentType, kInstrumentCount, result),
          "DecodeChannelReply", input);
  return 0;
}
