// How values travel inside gateway command frames. The gateway defines what it accepts,
// so out-of-range values are encoded by the same arithmetic and sent as they come out.
#pragma once
#include <cstdint>
#include <string>

#include "gateway/selection.h"

namespace kv::gw {

// 0x30 + index, low 8 bits kept: "0".."9"; none (-1) gives "/".
char IndexChar(Selection choice);
// 0x31 + channel index: the first channel "1"; none gives "0".
char ChannelNumberChar(Selection channel);
// 0x30 + firstDigit + index for a list whose items are the digits firstDigit, firstDigit+1, ...:
// the chosen item's own digit; none gives the digit below the first.
char ItemDigit(int firstDigit, Selection choice);
// 0x30 + index div 10, 0x30 + index mod 10; none gives "0/".
std::string TwoDigitIndex(Selection choice);
// 0x30 + v div 100, 0x30 + (v div 10) mod 10, 0x30 + v mod 10 (C++ division: toward zero).
// 1000 gives ":00"; the leading place is never reduced.
std::string ThreeDigitNumber(std::int32_t v);
// 0x30 + v div 10, 0x30 + v mod 10.
std::string TwoDigitNumber(std::int32_t v);
// The channel index in decimal: "0".."7", "-1" for none.
std::string DecimalIndexText(Selection channel);

}  // namespace kv::gw
