// The request data of the commands that change an instrument, from typed values. Each builder
// first makes the checks of write_checks.h and refuses, in their words, what may not be sent.
// The frame: UniversalRequestFrame with the command's row (FindUniversalCommand) and the data.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hart/write_checks.h"

namespace kv::hart {

struct WriteRequest {
  std::string data;     // the request data; empty when refused
  std::string refusal;  // the check's words ("Tag: at most 8 characters, not 9"); empty: send
  bool Refused() const { return !refusal.empty(); }
};

// 17: 32 packed ASCII characters, padded with blanks.
WriteRequest MessageRequest(std::string_view message);
// 18: all three at once; to change one, send the others as command 13 read them.
WriteRequest TagDescriptorDateRequest(std::string_view tag, std::string_view descriptor,
                                      const HartDate& date);
// 19
WriteRequest FinalAssemblyNumberRequest(std::uint32_t number);
// 22 (HART 6 and later): 32 Latin-1 characters, padded with NULs.
WriteRequest LongTagRequest(std::string_view longTag);
// 34: seconds.
WriteRequest DampingRequest(double seconds);
// 35: the units code of the values, then the upper and the lower value. `pvUnitNow` (the PV's
// unit as read, command 1 or 15) decides which units the range may take.
WriteRequest RangeValuesRequest(std::uint8_t unitCode, double upper, double lower,
                                std::uint8_t pvUnitNow);
// 44: the PV's new units code; `pvUnitNow` as for 35.
WriteRequest PvUnitsRequest(std::uint8_t unitCode, std::uint8_t pvUnitNow);
// 38: no data, or (HART 7) the configuration change counter the master read.
std::string ResetConfigurationChangedRequest(std::optional<std::uint16_t> counter = {});
// 40: the loop current to fix, mA; 0 leaves fixed current mode.
WriteRequest FixedCurrentRequest(double milliamperes);

}  // namespace kv::hart
