// The codes of the universal commands' replies in words. A code a table does not name is
// shown as "code N".
#pragma once
#include <cstdint>
#include <string>

namespace kv::hart {

std::string TransferFunctionText(std::uint8_t code);  // command 15: 0 linear, 1 square root, ...
std::string AlarmSelectionText(std::uint8_t code);    // command 15: 0 high, 1 low, 239 hold last
std::string WriteProtectText(std::uint8_t code);      // command 15: 0 no, 1 yes, 250 not used
std::string ClassificationText(std::uint8_t code);    // commands 8 and 9: 64 temperature, ...
std::string LoopCurrentModeText(std::uint8_t code);   // command 7: 0 disabled, 1 enabled
// Command 9's device variable codes: the number, and the name of the codes every device
// shares: "246 (PV)", "245 (loop current)", "3".
std::string DeviceVariableCodeText(std::uint8_t code);

}  // namespace kv::hart
