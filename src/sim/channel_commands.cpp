/*
 * Answers the simulated gateway's channel commands on a GatewayState. HandleChannelCommand tries
 * the channel query first, then the custom-command set, then the table of other set commands. Each
 * set parser checks the fixed layout first and then the range of every field. It writes the state
 * only after all fields have passed, so a refused command leaves the channel as it was.
 */
#include "sim/channel_commands.h"

#include <array>

#include "codec/hex_display.h"
#include "gateway/field_encoding.h"
#include "sim/coefficient_text.h"
#include "sim/command_text.h"

namespace kv::sim {
namespace {

std::optional<int> Digit(std::string_view text, std::size_t at, int lo, int hi) {
  if (at >= text.size()) return std::nullopt;
  // A position past the end gives no value, so the text is never read beyond its end.
  return DigitsInRange(text.substr(at, 1), lo, hi);
}

// Fields checked against a picture: '#' is a digit to be read later, any other character must
// stand as it is. Keeps the layout checks of each command in one readable line.
bool MatchesLayout(std::string_view fields, std::string_view picture) {
  if (fields.size() != picture.size()) return false;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const bool digit = fields[i] >= '0' && fields[i] <= '9';
    // For example "#:#" takes "3:1" but not "3;1" or "a:1". A '#' proves only a decimal digit; the
    // caller checks the range.
    if (picture[i] == '#' ? !digit : fields[i] != picture[i]) return false;
  }
  return true;
}

// The channel index character "0".."7" that leads most channel commands.
std::optional<int> ChannelIndex(std::string_view fields) {
  // The index here is 0-based, while ChannelNumber below takes the 1-based number.
  return Digit(fields, 0, 0, kChannelCount - 1);
}

// "c:e,r,tt,p,bbb"
bool SetBasicSettings(std::string_view fields, GatewayState& state) {
  if (!MatchesLayout(fields, "#:#,#,##,#,###")) return false;
  const auto channel = ChannelIndex(fields);
  const auto enable = Digit(fields, 2, 0, 1);
  const auto readMode = Digit(fields, 4, 0, 1);
  // The layout has already proven every '#' a digit, so these range checks are what can still
  // refuse, for example a type of 14 or a preamble of 3.
  const auto type = DigitsInRange(fields.substr(6, 2), 0, 13);
  const auto preamble = Digit(fields, 9, 4, 9);
  const auto clearTime = DigitsInRange(fields.substr(11, 3), 0, 999);
  if (!channel || !enable || !readMode || !type || !preamble || !clearTime) return false;
  ChannelSettings& c = state.channels[*channel];
  c.enabled = *enable == 1;
  c.readMode = *readMode;
  c.instrumentType = *type;
  c.preambleLength = *preamble;
  c.bufferClearTime = *clearTime;
  return true;
}

// "c:fffff": the current first, which has only the two float formats.
bool SetDataFormats(std::string_view fields, GatewayState& state) {
  if (!MatchesLayout(fields, "#:#####")) return false;
  const auto channel = ChannelIndex(fields);
  if (!channel) return false;
  std::array<int, 5> formats{};
  for (std::size_t i = 0; i < formats.size(); ++i) {
    // The first digit, the current's format, may go up to kFloatLowWordFirst only; the four others
    // may go up to kUint32LowWordFirst.
    const auto format = Digit(fields, 2 + i, 0, i == 0 ? kFloatLowWordFirst : kUint32LowWordFirst);
    if (!format) return false;
    formats[i] = *format;
  }
  state.channels[*channel].formats = formats;
  return true;
}

// "c:k1,k2,k3,k4" with the channel as decimal index text and four typed coefficients.
bool SetCoefficients(std::string_view fields, GatewayState& state) {
  // Coefficients vary in length, so no layout picture applies; only the index and the colon sit at
  // fixed places.
  if (fields.size() < 2 || fields[1] != ':') return false;
  const auto channel = ChannelIndex(fields);
  if (!channel) return false;
  std::array<double, 4> values{};
  std::string_view rest = fields.substr(2);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::size_t comma = rest.find(',');
    const bool last = i + 1 == values.size();
    // Exactly three commas are needed. A comma missing before the fourth value, or one after it,
    // refuses the whole command.
    if (last != (comma == std::string_view::npos)) return false;
    const auto value = ParseCoefficient(rest.substr(0, comma));
    // Only values the channel reply can show in its five characters are taken.
    if (!value || !CoefficientText(*value)) return false;
    values[i] = *value;
    if (!last) rest.remove_prefix(comma + 1);
  }
  state.channels[*channel].coefficients = values;
  return true;
}

// "c:a,CAAL,CAAL,CAAL,CAAL": address bits, then command, start address and length per row.
bool SetParsingFormat(std::string_view fields, GatewayState& state) {
  if (!MatchesLayout(fields, "#:#,####,####,####,####")) return false;
  const auto channel = ChannelIndex(fields);
  const auto addressBits = Digit(fields, 2, 3, 9);
  if (!channel || !addressBits) return false;
  std::array<ParsingRow, 4> rows{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Row i starts at 4 + 5i, so rows start at 4, 9, 14 and 19: a command digit, two address
    // digits, a length digit, then the comma before the next row.
    const std::size_t at = 4 + 5 * i;
    const auto command = Digit(fields, at, 0, 2);
    const auto length = Digit(fields, at + 3, 0, 1);
    if (!command || !length) return false;
    // Any two digits lie within 0..99, so the start address is not checked the way the command and
    // the length are.
    rows[i] = {*command, *DigitsInRange(fields.substr(at + 1, 2), 0, 99), *length};
  }
  state.channels[*channel].addressBits = *addressBits;
  state.channels[*channel].rows = rows;
  return true;
}

// "QQS#CAMD" c d ":" e "<" nn "," and nn raw bytes, with no closing "#".
std::string SetCustomCommand(std::string_view request, GatewayState& state) {
  constexpr std::size_t kHeader = 16;
  // The header is "QQS#CAMD" and then 8 more characters "cd:e<nn,". For example,
  // "QQS#CAMD11:1<03," must be followed by exactly three raw bytes.
  if (request.size() < kHeader || !MatchesLayout(request.substr(8, kHeader - 8), "##:#<##,")) {
    return Answer(false);
  }
  const auto channel = Digit(request, 8, 0, kChannelCount - 1);
  const auto number = Digit(request, 9, 1, 2);
  const auto enable = Digit(request, 11, 0, 1);
  const auto count =
      DigitsInRange(request.substr(13, 2), 0, static_cast<int>(kMaxCustomCommandBytes));
  // The raw bytes are taken as they stand, so the request's length must equal the header plus the
  // announced count. A missing or extra byte refuses it.
  if (!channel || !number || !enable || !count || request.size() != kHeader + *count) {
    return Answer(false);
  }
  state.channels[*channel].commands[*number - 1] = {*enable == 1,
                                                    std::string(request.substr(kHeader))};
  return Answer(true);
}

// "n" with the channel number "1".."8".
std::optional<int> ChannelNumber(std::string_view fields) {
  if (fields.size() != 1) return std::nullopt;
  const auto number = DigitsInRange(fields, 1, kChannelCount);
  if (!number) return std::nullopt;
  return *number - 1;
}

bool TestChannel(std::string_view fields, GatewayState&) {
  // Changes nothing in the state; only whether the number lies in range is returned.
  return ChannelNumber(fields).has_value();
}

bool SelectTransparentChannel(std::string_view fields, GatewayState& state) {
  const auto channel = ChannelNumber(fields);
  if (!channel) return false;
  state.transparentChannel = *channel;
  return true;
}

// Each prefix is paired with the parser for the fields that follow it. "QQS#CAMD" is not in the
// table; HandleChannelCommand handles it first.
constexpr SetCommand kSetCommands[] = {
    {"QQS#HART", SetBasicSettings}, {"QQS#DFOT", SetDataFormats},
    {"QQS#XISH", SetCoefficients},  {"QQS#MDBS", SetParsingFormat},
    {"QQS#MCS:", TestChannel},      {"QQS#HCS:", SelectTransparentChannel},
};

std::string CustomCommandRecord(char channel, char number, const CustomCommand& command) {
  std::string hex = BytesToHexText(command.bytes);
  if (!hex.empty()) hex.pop_back();  // no blank after the last byte
  std::string record = "CAMD";
  record += channel;
  record += number;
  record += ':';
  record += gw::IndexChar(command.enabled ? 1 : 0);
  record += '<';
  record += gw::TwoDigitNumber(static_cast<std::int32_t>(command.bytes.size()));
  record += ',';
  return record + hex + "#";
}

}  // namespace

std::string ChannelQueryReply(const GatewayState& state, int channel) {
  const ChannelSettings& c = state.channels.at(channel);
  const char key = gw::IndexChar(channel);
  std::string reply = "QQ#HART";
  reply += key;
  reply += ':';
  reply += gw::IndexChar(c.enabled ? 1 : 0);
  reply += ',';
  reply += gw::IndexChar(c.readMode);
  reply += ',';
  reply += gw::TwoDigitIndex(c.instrumentType);
  reply += ',';
  reply += gw::IndexChar(c.preambleLength);
  reply += ',';
  reply += gw::ThreeDigitNumber(c.bufferClearTime);

  reply += "#DFO";
  reply += key;
  reply += ':';
  for (int format : c.formats) reply += gw::IndexChar(format);

  reply += "#XISH";
  reply += key;
  reply += ':';
  for (std::size_t i = 0; i < c.coefficients.size(); ++i) {
    if (i > 0) reply += ',';
    // A stored coefficient that does not fit in five characters is sent as "1.000", so the record
    // keeps its width.
    reply += CoefficientText(c.coefficients[i]).value_or("1.000");
  }

  reply += "#ZDY";
  reply += key;
  reply += ':';
  reply += gw::IndexChar(c.addressBits);
  for (const ParsingRow& row : c.rows) {
    reply += ',';
    reply += gw::IndexChar(row.command);
    reply += gw::TwoDigitNumber(row.startAddress);
    reply += gw::IndexChar(row.length);
  }

  reply += "#MD:";
  // The system mode, which is not a per-channel setting, appears in every channel's reply as "MD:"
  // with no channel key.
  reply += gw::IndexChar(static_cast<int>(state.system.mode));
  reply += '#';
  reply += CustomCommandRecord(key, '1', c.commands[0]);
  reply += CustomCommandRecord(key, '2', c.commands[1]);
  return reply;
}

std::optional<std::string> HandleChannelCommand(std::string_view request, GatewayState& state) {
  if (const auto fields = FieldsOf(request, "QQQ#QQ")) {
    // Fields of any length other than one character, or a character outside the channel indices,
    // get a refusal rather than no answer.
    const auto channel = fields->size() == 1 ? ChannelIndex(*fields) : std::nullopt;
    return channel ? ChannelQueryReply(state, *channel) : Answer(false);
  }
  // Checked before the table because the custom command's raw bytes may hold any character, so its
  // own reader, driven by the announced length, parses it.
  if (request.starts_with("QQS#CAMD")) return SetCustomCommand(request, state);
  return RunSetCommand(kSetCommands, request, state);
}

}  // namespace kv::sim
