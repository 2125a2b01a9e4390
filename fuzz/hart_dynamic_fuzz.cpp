// The command-3 reply decoder on any received bytes, with both decimal separators.
#include <cstddef>
#include <cstdint>

#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "checks/hart_invariants.h"
#include "hart/hart_reply.h"

// Decodes the same bytes with '.' and then ',' as the decimal separator, and one check compares
// both results with the bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  // An exact-size heap copy, so a read past the end is caught.
  const ExactCopy rx(input);
  AbortOn(
      CheckDynamicVariablesReply(rx.view(), kv::hart::DecodeDynamicVariablesReply(rx.view(), '.'),
                                 kv::hart::DecodeDynamicVariablesReply(rx.view(), ',')),
      "DecodeDynamicVariablesReply", input);
  return 0;
}
