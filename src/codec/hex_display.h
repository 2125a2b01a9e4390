// Bytes as the hex text shown in the send and receive displays.
#pragma once
#include <string>
#include <string_view>

namespace kv {

// A value 0..255 as two upper-case hex digits, high nibble first ("0A" for 10);
// anything above 255 gives ".".
std::string ByteToHex(unsigned value);

// Each byte as ByteToHex followed by one blank: n bytes give 3n characters.
std::string BytesToHexText(std::string_view bytes);

}  // namespace kv
