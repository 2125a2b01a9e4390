// The key search with a pattern from the input, and the system-reply decoder on the rest.
#include <cstddef>
#include <cstdint>

#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "checks/gateway_invariants.h"
#include "gateway/reply_key.h"
#include "gateway/system_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  const PatternAndReply split = SplitPatternAndReply(input);
  const ExactCopy pattern(split.pattern);
  const ExactCopy reply(split.reply);
  AbortOn(CheckReplyKey(reply.view(), pattern.view(),
                        kv::gw::FindReplyKey(reply.view(), pattern.view())),
          "FindReplyKey", input);
  AbortOn(CheckSystemReply(reply.view(), kv::gw::DecodeSystemReply(reply.view())),
          "DecodeSystemReply", input);
  return 0;
}
