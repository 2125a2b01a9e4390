// Checking a HART reply frame as it arrived: framing, the two status bytes in words, the byte
// count against the bytes received, the checksum, and the fields of the replies to command 0
// and to the universal commands of universal_commands.h (command 3 among them). Only bytes
// that were both announced and received are decoded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hart/universal_commands.h"

namespace kv::hart {

enum class ChecksumVerdict { Right, Wrong, NotReceived };

struct ReplyField {
  std::string name;   // "Manufacturer id", "PV", ...
  std::string value;  // "38", "100 ℃  (unit 32)", "not used"
};

// One dynamic variable of a reply to command 3.
struct VariableReading {
  std::string name;   // "PV", "SV", "TV", "QV"
  std::string value;  // HartFloatText of its four bytes: "100", "not used"
  std::uint8_t unitCode = 0;
  std::string unit;  // the unit list's text without its trailing blanks; empty when not used
};

// Command 3's loop current and variables taken apart, from the table's decoder: each value's
// text is that of the field named for it, whatever other fields the reply holds.
struct DynamicReadings {
  std::optional<std::string> loopCurrent;  // mA, HartFloatText
  std::vector<VariableReading> variables;  // those whose five bytes arrived, PV first
};
DynamicReadings DynamicReadingsOf(const UniversalReply& reply);

struct HartReplyCheck {
  bool found = false;           // a preamble followed by a reply delimiter (06 or 86)
  std::size_t delimiterAt = 0;  // index of the delimiter in the received bytes
  bool longFrame = false;
  std::optional<std::uint8_t> command;
  std::optional<std::uint8_t> byteCount;
  std::size_t bytesAfterCount = 0;  // what arrived after the byte count, checksum included
  std::string byteCountWords;       // "byte count 26, 26 bytes and the checksum arrived"
  bool countShort = false;          // fewer bytes arrived than the count announces
  ChecksumVerdict checksum = ChecksumVerdict::NotReceived;
  std::uint8_t checksumComputed = 0;  // XOR from the delimiter to the byte before the checksum
  std::uint8_t checksumReceived = 0;
  std::optional<std::uint8_t> responseCode;
  std::string responseWords;
  std::optional<std::uint8_t> deviceStatus;
  std::vector<std::string> statusWords;  // one per bit set; empty when none
  std::vector<std::string> notes;        // anything else out of order, in words
  std::vector<ReplyField> fields;
  // Command 3: the same values as the fields, taken apart.
  std::optional<std::string> loopCurrent;  // mA, HartFloatText
  std::vector<VariableReading> variables;  // those whose five bytes arrived, PV first
  // A command of the universal table whose status bytes arrived: its data decoded, typed
  // values included (none after a communication error, except for command 3). Its fields are
  // those above, with the unit after the value; then "Not in the reply" names what is missing
  // (unless an error reply carried no data at all) and "Data not decoded" counts bytes beyond.
  std::optional<UniversalReply> universal;
};

// `expectedCommand` is the command that was sent: a reply carrying another command is noted.
// The reply's own command selects the fields decoded.
HartReplyCheck CheckHartReply(std::string_view rx, int expectedCommand,
                              char decimalSeparator = '.');

// The first status byte: a communication error (bit 7) or a command response code.
std::string ResponseCodeText(std::uint8_t code);
// The second status byte (field device status), one text per bit set, most significant first.
std::vector<std::string> DeviceStatusTexts(std::uint8_t status);
// "not used" for the HART not-a-number 7F A0 00 00; otherwise the single's shortest text.
std::string HartFloatText(std::string_view fourBytes, char decimalSeparator = '.');

}  // namespace kv::hart
