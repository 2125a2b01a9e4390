// Decoding the reply to the channel query.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/reply_decoding.h"

namespace kv::gw {

struct ParsingRowText {
  std::optional<int> command;             // RADCOMn index
  std::optional<std::string> startAddress;  // READADRn text, 2 chars
  std::optional<int> length;              // READLGn index
};

struct CommandRecord {
  std::optional<int> enable;        // ComboBox28/29 index
  std::optional<std::string> text;  // Edit4/Edit5: 3n-1 characters as they stand
};

// Fields found, in decode order; see SystemReply for what an empty field means.
struct ChannelReply {
  bool valid = false;  // the marker "QQ" is present
  std::optional<int> enable, readMode, instrumentType, preamble;  // preamble: digit - 4
  std::optional<std::string> bufferClearTime;
  std::array<std::optional<int>, 5> formats;
  std::array<std::optional<std::string>, 4> coefficients;
  // The custom-meter gate: true shows GroupBox13 and the custom records follow, false hides it.
  // Empty when decoding stopped before the gate.
  std::optional<bool> showCustomGroup;
  std::optional<int> addressBits;  // digit - 3
  std::array<ParsingRowText, 4> rows;
  std::optional<int> workingMode;
  std::array<CommandRecord, 2> commands;
  std::optional<ConversionFailure> failure;
};

// currentInstrumentType: ComboBox17's index before the decode (-1 for none); instrumentCount:
// its number of items. The gate reads the type as it stands after the channel-settings record.
ChannelReply DecodeChannelReply(std::string_view reply, int currentInstrumentType, int instrumentCount = 14);

}  // namespace kv::gw
