// Frames of the channel commands (page "MODBUS Parameter Configuration" and the
// transparent-mode channel). `channel` is always the 0-based selected index (-1: none).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::gw {

std::string ChannelQueryFrame(int channel);  // "QQQ#QQ" c "#"

struct BasicSettings {
  int channel = 0;
  int enable = -1;          // ComboBox6 index
  int readMode = -1;        // ComboBox16 index
  int instrumentType = -1;  // ComboBox17 index
  int preamble = -1;        // ComboBox34 index (items "4".."9")
  std::int32_t bufferClearTime = 0;
};
std::string BasicSettingsFrame(const BasicSettings& s);  // 23 bytes, "QQS#HART"

// Formats of current and variables 1-4 (FAMOUT1, 3, 5, 7, 9 indexes).
std::string DataFormatsFrame(int channel, const std::array<int, 5>& formats);  // 16 bytes

// Coefficient texts taken as they stand; channel as decimal index text.
std::string CoefficientsFrame(int channel, const std::array<std::string, 4>& coefficients);

struct ParsingRow {
  int command = -1;               // RADCOMn index
  std::int32_t startAddress = 0;  // READADRn value
  int length = -1;                // READLGn index
};
// addressBits: ComboBox15 index (items "3".."9"). 32 bytes, "QQS#MDBS".
std::string ParsingFormatFrame(int channel, int addressBits, const std::array<ParsingRow, 4>& rows);

// commandNumber 1 or 2; enable: ComboBox28/29 index; commandBytes: at most 14 raw bytes.
// 16 + count bytes, no closing "#".
std::string CustomCommandFrame(int channel, int commandNumber, int enable, std::string_view commandBytes);

std::string ChannelTestFrame(int channel);         // "QQS#MCS:" n "#"
std::string TransparentChannelFrame(int channel);  // "QQS#HCS:" n "#"

}  // namespace kv::gw
