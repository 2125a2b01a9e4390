/*
 * Checks a received HART reply frame and puts it into words. CheckHartReply finds the first
 * preamble before a 06 or 86 delimiter and reads the command and byte count at the offsets for a
 * short or long frame. It compares the count with the bytes that arrived and verifies the
 * checksum. It then puts the status bytes into words and hands the body to IdentityFields for
 * command 0, or to the universal table's decoder followed by VariableFields for command 3 or
 * UniversalFields for other commands. DynamicReadingsOf pairs command 3's typed values with the
 * field texts the decoder produced.
 */
#include "hart/reply_check.h"

#include <algorithm>
#include <array>

#include "codec/big_endian.h"
#include "codec/float_text.h"
#include "codec/hex_display.h"
#include "codec/ieee754_single.h"
#include "hart/hart_constants.h"
#include "hart/hart_frames.h"
#include "hart/hart_reply.h"
#include "hart/unit_table.h"

namespace kv::hart {
namespace {

std::string Num(std::size_t value) { return std::to_string(value); }

// "100 ℃ (unit 32)"; a value that is not used shows no unit name.
std::string VariableText(const VariableReading& v) {
  const std::string code = "(unit " + Num(v.unitCode) + ")";
  // The unit is empty when the value is not used, which gives "not used (unit 0)".
  if (v.unit.empty()) return v.value + " " + code;
  return v.value + " " + v.unit + " " + code;
}

void IdentityFields(std::string_view body, std::vector<ReplyField>& fields) {
  const struct {
    std::size_t at;
    const char* name;
  } bytes[] = {{1, "Manufacturer id"},
               {2, "Device type"},
               {3, "Preambles requested"},
               {4, "HART revision"},
               {5, "Device revision"}};
  // Offsets count from the body, which begins after the two status bytes; a byte the body does not
  // reach is left out.
  for (const auto& b : bytes)
    if (b.at < body.size()) fields.push_back({b.name, Num(ByteAt(body, b.at))});
  // The device id needs body bytes 9..11, so the body must hold at least 12 bytes.
  if (body.size() >= 12) {
    const std::array<std::uint8_t, 3> id{ByteAt(body, 9), ByteAt(body, 10), ByteAt(body, 11)};
    std::string hex = BytesToHexText(body.substr(9, 3));
    hex.pop_back();
    fields.push_back({"Device id", DeviceIdText(id) + " (" + hex + ")"});
  }
}

// Command 3 in the words the transparent-mode page has always shown.
void VariableFields(const UniversalReply& reply, HartReplyCheck& check) {
  DynamicReadings readings = DynamicReadingsOf(reply);
  if (!readings.loopCurrent) return;  // then no variable arrived either
  check.fields.push_back({kLoopCurrentName, *readings.loopCurrent + " mA"});
  for (const VariableReading& reading : readings.variables)
    check.fields.push_back({reading.name, VariableText(reading)});
  // The moves come last because the loop above still reads readings.variables.
  check.loopCurrent = std::move(readings.loopCurrent);
  check.variables = std::move(readings.variables);
}

void UniversalFields(const UniversalReply& reply, bool dataArrived, std::uint8_t responseCode,
                     std::vector<ReplyField>& fields) {
  for (const UniversalField& f : reply.fields)
    fields.push_back({f.name, f.unit.empty() ? f.value : f.value + " " + f.unit});
  // An error reply without data is told by its response code.
  if (!reply.missing.empty() && (dataArrived || responseCode == 0)) {
    // Missing names are listed after data arrived or with a success code; an error code with an
    // empty body lists none.
    std::string names;
    for (const std::string& m : reply.missing) names += (names.empty() ? "" : ", ") + m;
    fields.push_back({"Not in the reply", names});
  }
  // One leftover byte is worded "1 byte", and any other count "bytes".
  if (reply.extraBytes > 0)
    fields.push_back(
        {"Data not decoded", Num(reply.extraBytes) + (reply.extraBytes == 1 ? " byte" : " bytes")});
}

}  // namespace

DynamicReadings DynamicReadingsOf(const UniversalReply& reply) {
  DynamicReadings readings;
  // A reply whose values are not DynamicVariables gives empty readings.
  const auto* values = std::get_if<DynamicVariables>(&reply.values);
  if (!values) return readings;
  // A value without its field cannot come from the decoder; it is left out rather than shown
  // with another's text.
  const UniversalField* current = FindField(reply, kLoopCurrentName);
  if (values->loopCurrent && current) readings.loopCurrent = current->value;
  // Values are matched to names by position, PV, SV, TV, QV. A value whose field is not found is
  // skipped, so the readings after it move up one place.
  for (std::size_t v = 0; v < values->variables.size() && v < kDynamicVariableNames.size(); ++v) {
    const UniversalField* field = FindField(reply, kDynamicVariableNames[v]);
    if (!field) continue;
    const UnitValue& value = values->variables[v];
    VariableReading reading{field->name, field->value, value.unitCode, {}};
    // A not-used value keeps an empty unit, so VariableText shows only its code.
    if (!value.notUsed) reading.unit = UnitCodeText(value.unitCode);
    readings.variables.push_back(std::move(reading));
  }
  return readings;
}

std::string HartFloatText(std::string_view fourBytes, char decimalSeparator) {
  // Any length but four gives an empty text.
  if (fourBytes.size() != kSingleSize) return {};
  // The not-used bits are tested before decoding, so they never show as a number.
  if (Uint32At(fourBytes, 0) == kNotUsedBits) return "not used";
  return ShortestText(SingleAt(fourBytes), decimalSeparator);
}

std::string ResponseCodeText(std::uint8_t code) {
  // With bit 7 set, the other bits are error flags, not a code: 0xC0 gives "communication error:
  // vertical parity error".
  if (code & kCommunicationError) {
    const struct {
      std::uint8_t bit;
      const char* words;
    } bits[] = {{0x40, "vertical parity error"},
                {0x20, "overrun error"},
                {0x10, "framing error"},
                {0x08, "longitudinal parity error"},
                {0x02, "buffer overflow"}};
    std::string text = "communication error";
    const char* separator = ": ";
    for (const auto& b : bits)
      if (code & b.bit) {
        text += separator;
        text += b.words;
        separator = ", ";
      }
    return text;
  }
  // Without bit 7 the byte is a code: 5 gives "too few data bytes received", and a code not
  // listed, such as 9, falls to the command-specific text.
  switch (code) {
    case 0: return "success";
    case 1: return "undefined command response";
    case 2: return "invalid selection";
    case 3: return "passed parameter too large";
    case 4: return "passed parameter too small";
    case 5: return "too few data bytes received";
    case 6: return "device-specific command error";
    case 7: return "in write protect mode";
    case 8: return "warning: update failure";
    case 16: return "access restricted";
    case 32: return "device is busy";
    case 64: return "command not implemented";
    default: return "command-specific response code " + Num(code);
  }
}

std::vector<std::string> DeviceStatusTexts(std::uint8_t status) {
  const char* const words[] = {"device malfunction",
                               "configuration changed",
                               "cold start",
                               "more status available",
                               "loop current fixed",
                               "loop current saturated",
                               "non-primary variable out of limits",
                               "primary variable out of limits"};
  std::vector<std::string> texts;
  // Bit 7 maps to words[0], so 0x81 gives "device malfunction" then "primary variable out of
  // limits".
  for (int bit = 7; bit >= 0; --bit)
    if (status & (1u << bit)) texts.emplace_back(words[7 - bit]);
  return texts;
}

HartReplyCheck CheckHartReply(std::string_view rx, int expectedCommand, char decimalSeparator) {
  HartReplyCheck check;
  std::size_t d = 0;
  // The first 0xFF followed by either delimiter wins. Unlike FindHartMarker, d is the delimiter's
  // index, and only two bytes are needed.
  for (std::size_t i = 0; i + 1 < rx.size(); ++i)
    if (ByteAt(rx, i) == kPreambleByte &&
        (ByteAt(rx, i + 1) == kShortReplyDelimiter || ByteAt(rx, i + 1) == kLongReplyDelimiter)) {
      d = i + 1;
      check.found = true;
      break;
    }
  if (!check.found) {
    check.notes.push_back("no reply frame: no preamble followed by a reply delimiter (06 or 86)");
    return check;
  }
  check.delimiterAt = d;
  check.longFrame = ByteAt(rx, d) == kLongReplyDelimiter;
  // A long frame has a five-byte address after the delimiter and a short frame one byte, so the
  // command sits at d+6 or at d+2.
  const std::size_t commandAt = d + (check.longFrame ? 6 : 2);
  const std::size_t countAt = commandAt + 1;
  // Without the count byte, the command is still recorded if it arrived, and nothing further is
  // checked.
  if (countAt >= rx.size()) {
    check.countShort = true;
    check.notes.push_back("frame cut short before its byte count");
    if (commandAt < rx.size()) check.command = ByteAt(rx, commandAt);
    return check;
  }
  check.command = ByteAt(rx, commandAt);
  if (*check.command != expectedCommand)
    check.notes.push_back("reply to command " + Num(*check.command) + ", command " +
                          Num(static_cast<std::size_t>(expectedCommand)) + " was sent");

  const std::size_t count = ByteAt(rx, countAt);
  check.byteCount = static_cast<std::uint8_t>(count);
  // countAt is below size here, so this cannot wrap; the figure includes the checksum and any
  // bytes after it.
  const std::size_t after = rx.size() - countAt - 1;
  check.bytesAfterCount = after;
  const std::string announced = "byte count " + Num(count);
  // A count of 26 followed by 20 bytes gives the short wording. 27 bytes is exact, and 30 bytes
  // reports 3 more bytes.
  if (after < count + 1) {
    check.countShort = true;
    check.byteCountWords = announced + ", but only " + Num(after) + " of its " + Num(count) +
                           " bytes and the checksum arrived";
  } else if (after == count + 1) {
    check.byteCountWords = announced + ", " + Num(count) + " bytes and the checksum arrived";
  } else {
    check.byteCountWords = announced + ", " + Num(count) +
                           " bytes and the checksum arrived, then " + Num(after - count - 1) +
                           " more bytes";
  }

  // The checksum is the byte right after the announced data, so with the count at 9 and a count of
  // 26 it sits at 36. The sum covers the delimiter through the last data byte.
  const std::size_t checksumAt = countAt + 1 + count;
  if (checksumAt < rx.size()) {
    const std::uint8_t sum = Checksum(rx.substr(d, checksumAt - d));
    check.checksumComputed = sum;
    check.checksumReceived = ByteAt(rx, checksumAt);
    check.checksum =
        sum == check.checksumReceived ? ChecksumVerdict::Right : ChecksumVerdict::Wrong;
  }

  // Only what the count announces and what arrived is read.
  const std::size_t usable = std::min(count, after);
  // This only adds a note; decoding goes on as far as usable allows.
  if (count < 2) check.notes.push_back("byte count below 2: no room for the two status bytes");
  const int command = *check.command;
  // Commands 0 and 3 take the page's general response texts, and every other command takes the
  // table's per-command texts.
  const bool transparentPage = command == 0 || command == 3;
  if (usable >= 1) {
    check.responseCode = ByteAt(rx, countAt + 1);
    check.responseWords = transparentPage ? ResponseCodeText(*check.responseCode)
                                          : UniversalResponseText(command, *check.responseCode);
  }
  if (usable >= 2) {
    check.deviceStatus = ByteAt(rx, countAt + 2);
    check.statusWords = DeviceStatusTexts(*check.deviceStatus);
  }
  if (usable < 2) return check;
  // The body starts after the count and both status bytes and holds usable - 2 bytes, so the
  // checksum and any extra bytes never reach the decoders.
  const std::string_view body = rx.substr(countAt + 3, usable - 2);
  if (command == 0) {
    IdentityFields(body, check.fields);
  } else if (command == 3) {
    // Command 3 is decoded even after a communication error, unlike the branch below.
    check.universal = DecodeUniversalReply(3, body, decimalSeparator);
    VariableFields(*check.universal, check);
  } else if ((*check.responseCode & kCommunicationError) == 0) {
    // A communication error reply carries no data of the command.
    check.universal = DecodeUniversalReply(command, body, decimalSeparator);
    // An empty result from the decoder adds no fields.
    if (check.universal)
      UniversalFields(*check.universal, !body.empty(), *check.responseCode, check.fields);
  }
  return check;
}

}  // namespace kv::hart
