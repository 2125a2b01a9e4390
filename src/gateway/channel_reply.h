// Decoding the reply to the channel query.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/reply_decoding.h"
#include "gateway/selection.h"

namespace kv::gw {

// One variable's row of the custom data parsing format.
struct ParsingRowText {
  std::optional<int> command;               // kParsingCommandNames index
  std::optional<std::string> startAddress;  // 2 characters as they stand
  std::optional<int> length;                // kDataLengthNames index
};

// One custom read command.
struct CommandRecord {
  std::optional<int> enable;        // 0 closed, 1 open
  std::optional<std::string> text;  // the command as hex text, 3n-1 characters as they stand
};

// Fields found, in decode order; see SystemReply for what an empty field means. List fields are
// the indexes the gateway sent, lists as in setting_lists.h.
struct ChannelReply {
  bool valid = false;  // the marker "QQ" is present
  std::optional<int> enable, readMode, instrumentType;
  std::optional<int> preamble;  // index in the preamble lengths 4..9: the digit minus 4
  std::optional<std::string> bufferClearTime;              // 3 characters as they stand
  std::array<std::optional<int>, 5> formats;               // current, then variables 1 to 4
  std::array<std::optional<std::string>, 4> coefficients;  // 5 characters each, as they stand
  // Whether the channel's instrument type is the custom meter: only then are the custom meter's
  // records below decoded. Empty when decoding stopped before the type was settled.
  std::optional<bool> customMeter;
  std::optional<int> addressBits;      // index in the address bits 3..9: the digit minus 3
  std::array<ParsingRowText, 4> rows;  // variables 1 to 4
  std::optional<int> workingMode;
  std::array<CommandRecord, 2> commands;
  std::optional<ConversionFailure> failure;
};

// The instrument type that decides the custom-meter flag is the reply's; a reply without it
// leaves the type already known (none: not a custom meter).
ChannelReply DecodeChannelReply(std::string_view reply, Selection knownInstrumentType);

}  // namespace kv::gw
