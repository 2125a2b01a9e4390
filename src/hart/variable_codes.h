// Command 9's request data as a technician types it: device variable codes separated by commas,
// "0,1,2,3" or "246, 245".
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::hart {

// The codes as request bytes; none unless there are 1 to 8 codes, each 0..255.
std::optional<std::string> ParseVariableCodes(std::string_view text);

// What ParseVariableCodes takes, for the message when it refuses.
constexpr const char* kVariableCodesWords = "1 to 8 device variable codes 0..255, such as 0,1,2,3";

}  // namespace kv::hart
