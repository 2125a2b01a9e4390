// HexTextToBytes on any text, with a cap taken from the first byte.
#include <cstddef>
#include <cstdint>

#include "checks/codec_invariants.h"
#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  const CappedText split = SplitCappedText(input);
  const ExactCopy text(split.text);
  AbortOn(CheckHexText(text.view(), split.cap, kv::HexTextToBytes(text.view(), split.cap)),
          "HexTextToBytes", input);
  return 0;
}
