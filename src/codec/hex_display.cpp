/*
 * Renders bytes as upper-case hex pairs for the displays.
 */
#include "codec/hex_display.h"

namespace kv {

std::string ByteToHex(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (value > 255) return ".";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string BytesToHexText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 3);
  for (char byte : bytes) {
    // The cast keeps bytes above 0x7F in 128..255. Through a signed char they would become huge
    // values and print ".".
    text += ByteToHex(static_cast<unsigned char>(byte));
    text += ' ';
  }
  return text;
}

}  // namespace kv
