// The universal command table on any reply data. The first byte is the command (any of 0..255:
// one without a row decodes to nothing); the rest is the data after the two status bytes.
#include <cstddef>
#include <cstdint>

#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "checks/hart_universal_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  const int command = size > 0 ? data[0] : 0;
  const ExactCopy replyData(input.substr(size > 0 ? 1 : 0));
  AbortOn(CheckUniversalDecode(command, replyData.view()), "DecodeUniversalReply", input);
  AbortOn(CheckUniversalFrames(command, replyData.view()), "the universal command frames", input);
  AbortOn(CheckHartTextFields(replyData.view()), "the HART text fields", input);
  return 0;
}
