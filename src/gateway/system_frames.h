// Frames of the system commands and the link check.
#pragma once
#include <cstdint>
#include <string>

#include "gateway/selection.h"

namespace kv::gw {

std::string LinkCheckFrame();                             // "PPPPPP#VAR#"
std::string SystemQueryFrame();                           // "QQQ#QX#"
std::string WorkingModeFrame(Selection mode);             // "QQS#MD:" c "#", kWorkingModeNames
std::string SlaveAddressFrame(std::int32_t address);      // "QQS#ADR:" ddd "#"
std::string PollingIntervalFrame(std::int32_t interval);  // "QQS#JTM:" ddd "#"
// "QQS#BA1:" c c "#": kRs485BaudRates, kParityNames
std::string Rs485Frame(Selection baudRate, Selection parity);
std::string ParameterResetFrame();    // "QQS#RESET#"
std::string HotSpotFrame(int which);  // which 0: "QQS#YB:00#", 1: "QQS#YB:01#"
// "VLTRAX#PCBSN:" serial as at least 8 digits "," inspector as at least 3 digits "#"
// (zero-padded; a minus sign before a negative value's digits).
std::string FactoryFrame(std::int32_t serialNumber, std::int32_t inspector);

}  // namespace kv::gw
