// The command-0 reply decoder on any received bytes.
#include <cstddef>
#include <cstdint>

#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "checks/hart_invariants.h"
#include "hart/hart_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  const ExactCopy rx(input);
  // The decoder reads an exact-size copy, so a read past the reply's end is caught, while the
  // report prints the untouched input.
  AbortOn(CheckIdentityReply(rx.view(), kv::hart::DecodeIdentityReply(rx.view())),
          "DecodeIdentityReply", input);
  return 0;
}
