// The gateway's lists of settings, each item at the index the gateway sends and replies for it,
// and the ranges of its numeric settings.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kv::gw {

inline constexpr int kChannelCount = 8;

// System settings.
inline constexpr std::array<std::string_view, 2> kWorkingModeNames = {"Transparent Mode",
                                                                      "MODBUS_RTU Mode"};
// Their indices: HART passes through in the first, the control system is answered in the second.
inline constexpr int kTransparentMode = 0;
inline constexpr int kModbusRtuMode = 1;
inline constexpr std::array<int, 7> kRs485BaudRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600};
inline constexpr std::array<std::string_view, 3> kParityNames = {"None", "Odd", "Even"};

// Channel settings.
inline constexpr std::array<std::string_view, 2> kEnableNames = {"Close", "Open"};
inline constexpr std::array<std::string_view, 2> kReadModeNames = {"Second", "first"};
inline constexpr std::array<std::string_view, 14> kInstrumentTypeNames = {
    "0)Custom_Meter", "1)Currency_Meter", "2)KROHEN_HIFC070", "3)KROHEN_IFC300",
    "4)KROEN_IFC090", "5)Siemens_MG500",  "6)Siemens_FUS010", "7)Siemens_MASS600",
    "8)ABB_FIX100",   "9)ABB_FMT200",     "10)MP3",           "11)HT56",
    "12)F56",         "13)3051AMV"};
// The instrument type whose readings the channel's own read commands and parsing rows define.
inline constexpr int kCustomMeter = 0;
inline constexpr int kFirstPreambleLength = 4;
inline constexpr int kLastPreambleLength = 9;
// The current is always a float: it takes the first two formats only.
inline constexpr std::array<std::string_view, 4> kDataFormatNames = {
    "0 IEE754 (FF4 FF3 FF2 FF1)", "1 IEE754 (FF2 FF1 FF4 FF3)", "2 Uint32 (FF4 FF3 FF2 FF1)",
    "3 Uint32 (FF2 FF1 FF4 FF3)"};
inline constexpr int kCurrentFormatCount = 2;
// The formats of the current (0) or of a variable (1..4).
constexpr std::span<const std::string_view> FormatNamesOf(std::size_t value) {
  return value == 0 ? std::span<const std::string_view>(kDataFormatNames).first(kCurrentFormatCount)
                    : std::span<const std::string_view>(kDataFormatNames);
}

// The custom meter's settings.
inline constexpr int kFirstAddressBits = 3;
inline constexpr int kLastAddressBits = 9;
inline constexpr std::array<std::string_view, 3> kParsingCommandNames = {
    "0 Not analytic", "1 Command 1", "2 Command 2"};
inline constexpr std::array<std::string_view, 2> kDataLengthNames = {"4 byte", "8 byte"};
inline constexpr std::array<std::string_view, 2> kCommandSwitchNames = {"0 close", "1 open"};
inline constexpr std::size_t kMaxCommandBytes = 14;  // bytes of one custom read command

}  // namespace kv::gw
