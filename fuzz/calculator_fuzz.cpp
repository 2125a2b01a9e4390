// The IEEE 754 calculator on any text, and the value text of any bit pattern.
#include <cstddef>
#include <cstdint>

#include "checks/codec_invariants.h"
#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  const ExactCopy text(input);
  const kv::CalculatorInput parsed = kv::ParseCalculatorInput(text.view());
  AbortOn(CheckCalculatorInput(text.view(), parsed), "ParseCalculatorInput", input);
  if (parsed.error == kv::CalculatorError::None)
    AbortOn(CheckCalculatorValueText(parsed.bits), "value text", input);

  // The raw first four bytes as a pattern, so that every exponent and NaN reaches the text.
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) bits = (bits << 8) | (i < size ? data[i] : 0U);
  AbortOn(CheckCalculatorValueText(bits), "value text", input);
  return 0;
}
