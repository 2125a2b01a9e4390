#include "codec/hex_text_parser.h"

#include <algorithm>

namespace kv {

namespace {

// Upper-case hex digits only: the operator's lower-case letters are refused.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

HexTextResult HexTextToBytes(std::string_view text, std::size_t cap) {
  // A last group of two digits may go without its blank; a lone leftover character is ignored.
  std::size_t groups = text.size() / 3 + (text.size() % 3 == 2 ? 1 : 0);
  groups = std::min(groups, cap);
  if (groups == 0) return {{}, HexTextError::NoSpace};

  for (std::size_t k = 0; k + 1 < groups; ++k) {
    if (text[3 * k + 2] != ' ') return {{}, HexTextError::NoSpace};
  }

  std::string bytes;
  bool bad = false;
  for (std::size_t k = 0; k < groups; ++k) {
    const int high = HexDigitValue(text[3 * k]);
    const int low = HexDigitValue(text[3 * k + 1]);
    if (high < 0 || low < 0) {
      bad = true;
      continue;
    }
    bytes += static_cast<char>(high * 16 + low);
  }
  if (bad) return {{}, HexTextError::BadDigit};
  return {bytes, HexTextError::None};
}

const char* HexTextMessage(HexTextError error) {
  switch (error) {
    case HexTextError::NoSpace: return "NO SPACK";
    case HexTextError::BadDigit: return "Data eeore!";
    case HexTextError::None: break;
  }
  return "";
}

}  // namespace kv
