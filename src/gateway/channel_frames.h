// Frames of the channel commands: the channel query, the set commands of one channel's settings,
// the channel test and the channel that transparent mode passes through. `channel` is the
// channel's 0-based index (none: the frame carries what field_encoding.h gives for none).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gateway/selection.h"

namespace kv::gw {

std::string ChannelQueryFrame(Selection channel);  // "QQQ#QQ" c "#"

// The basic settings of a channel; lists as in setting_lists.h.
struct BasicSettings {
  Selection channel = 0;
  Selection enable;          // 0 closed, 1 open
  Selection readMode;        // kReadModeNames
  Selection instrumentType;  // kInstrumentTypeNames
  Selection preamble;        // index in the preamble lengths 4..9: the frame carries the length
  std::int32_t bufferClearTime = 0;  // seconds
};
std::string BasicSettingsFrame(const BasicSettings& s);  // 23 bytes, "QQS#HART"

// Data formats (kDataFormatNames) of the current, then of variables 1 to 4. 16 bytes, "QQS#DFOT".
std::string DataFormatsFrame(Selection channel, const std::array<Selection, 5>& formats);

// Coefficients of variables 1 to 4, texts taken as they stand; the channel as decimal index text.
std::string CoefficientsFrame(Selection channel, const std::array<std::string, 4>& coefficients);

// How one variable of a custom meter is taken from the reply to a custom read command.
struct ParsingRow {
  Selection command;              // kParsingCommandNames: none, read command 1 or 2
  std::int32_t startAddress = 0;  // byte of the reply where the value starts, two digits
  Selection length;               // kDataLengthNames
};
// addressBits: index in the address bits 3..9, the frame carries the value. Rows: variables
// 1 to 4. 32 bytes, "QQS#MDBS".
std::string ParsingFormatFrame(Selection channel, Selection addressBits,
                               const std::array<ParsingRow, 4>& rows);

// Custom read command `commandNumber` (1 or 2) of a custom meter; enable: 0 closed, 1 open;
// commandBytes: raw bytes, at most kMaxCommandBytes. 16 + count bytes, no closing "#".
std::string CustomCommandFrame(Selection channel, int commandNumber, Selection enable,
                               std::string_view commandBytes);

std::string ChannelTestFrame(Selection channel);         // "QQS#MCS:" n "#"
std::string TransparentChannelFrame(Selection channel);  // "QQS#HCS:" n "#"

}  // namespace kv::gw
