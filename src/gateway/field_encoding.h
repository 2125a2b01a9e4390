// How values travel inside gateway command frames. The gateway defines what it accepts,
// so out-of-range values are encoded by the same arithmetic and sent as they come out.
#pragma once
#include <cstdint>
#include <string>

namespace kv::gw {

// 0x30 + index, low 8 bits kept: "0".."9"; no selection (-1) gives "/".
char IndexChar(int index);
// 0x31 + index: first channel "1"; no selection gives "0".
char ChannelNumberChar(int index);
// 0x30 + firstDigit + index for a list whose items are the digits firstDigit, firstDigit+1, ...
char ItemDigit(int firstDigit, int index);
// 0x30 + index div 10, 0x30 + index mod 10; no selection gives "0/".
std::string TwoDigitIndex(int index);
// 0x30 + v div 100, 0x30 + (v div 10) mod 10, 0x30 + v mod 10 (C++ division: toward zero).
// 1000 gives ":00"; the leading place is never reduced.
std::string ThreeDigitNumber(std::int32_t v);
// 0x30 + v div 10, 0x30 + v mod 10.
std::string TwoDigitNumber(std::int32_t v);
// The index in decimal: "0".."7", "-1" with no selection.
std::string DecimalIndexText(int index);

}  // namespace kv::gw
