// The operator's hex text ("01 03 00") to bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

enum class HexTextError { None, NoSpace, BadDigit };

struct HexTextResult {
  std::string bytes;  // one char per byte; empty on error
  HexTextError error = HexTextError::None;
};

// Groups of two upper-case hex digits and a blank; the last group may lack its blank.
// At most `cap` groups are read, the rest of the text is ignored.
HexTextResult HexTextToBytes(std::string_view text, std::size_t cap);

// "NO SPACK" or "Data eeore!"; empty for None.
const char* HexTextMessage(HexTextError error);

}  // namespace kv
