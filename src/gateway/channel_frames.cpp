/*
 * Builds the gateway's text frames for channel commands. Each frame begins with "QQQ#" for the
 * query or "QQS#" for a setting, followed by a command word. It then carries the channel and its
 * fields, encoded by field_encoding.h, and ends with "#". The custom command frame is the
 * exception: its raw command bytes come last.
 */
#include "gateway/channel_frames.h"

#include "gateway/field_encoding.h"

namespace kv::gw {

std::string ChannelQueryFrame(Selection channel) {
  return std::string("QQQ#QQ") + IndexChar(channel) + "#";
}

std::string BasicSettingsFrame(const BasicSettings& s) {
  // After the channel and ":", the frame carries enable, read mode, the two-digit type, the
  // preamble digit and the three-digit clear time, separated by commas: 8 + 15 = 23 bytes.
  std::string frame = "QQS#HART";
  frame += IndexChar(s.channel);
  frame += ':';
  frame += IndexChar(s.enable);
  frame += ',';
  frame += IndexChar(s.readMode);
  frame += ',';
  frame += TwoDigitIndex(s.instrumentType);
  frame += ',';
  frame += ItemDigit(4, s.preamble);  // the item's own digit, "4".."9"
  frame += ',';
  frame += ThreeDigitNumber(s.bufferClearTime);
  frame += '#';
  return frame;
}

std::string DataFormatsFrame(Selection channel, const std::array<Selection, 5>& formats) {
  std::string frame = "QQS#DFOT";
  frame += IndexChar(channel);
  frame += ':';
  // The five formats follow ":" with no separators: 8 + 1 + 1 + 5 + 1 = 16 bytes.
  for (Selection format : formats) frame += IndexChar(format);
  frame += '#';
  return frame;
}

std::string CoefficientsFrame(Selection channel, const std::array<std::string, 4>& coefficients) {
  // This frame writes the channel as decimal index text. The coefficient texts are neither checked
  // nor padded here, so the frame's length follows them.
  std::string frame = "QQS#XISH" + DecimalIndexText(channel) + ":";
  for (std::size_t i = 0; i < coefficients.size(); ++i) {
    if (i > 0) frame += ',';
    frame += coefficients[i];
  }
  frame += '#';
  return frame;
}

std::string ParsingFormatFrame(Selection channel, Selection addressBits,
                               const std::array<ParsingRow, 4>& rows) {
  std::string frame = "QQS#MDBS";
  frame += IndexChar(channel);
  frame += ':';
  frame += ItemDigit(3, addressBits);  // the item's own digit, "3".."9"
  // Each row adds ",", the command, a two-digit start address and the length, 5 bytes in all; the
  // 11-byte head, four rows and "#" make 32 bytes.
  for (const ParsingRow& row : rows) {
    frame += ',';
    frame += IndexChar(row.command);
    frame += TwoDigitNumber(row.startAddress);
    frame += IndexChar(row.length);
  }
  frame += '#';
  return frame;
}

std::string CustomCommandFrame(Selection channel, int commandNumber, Selection enable,
                               std::string_view commandBytes) {
  std::string frame = "QQS#CAMD";
  frame += IndexChar(channel);
  frame += static_cast<char>('0' + commandNumber);
  frame += ':';
  frame += IndexChar(enable);
  frame += '<';
  // The byte count of commandBytes, as two digits, so five bytes follow "<05,".
  frame += TwoDigitNumber(static_cast<std::int32_t>(commandBytes.size()));
  frame += ',';
  frame += commandBytes;  // raw bytes, no closing "#"
  return frame;
}

std::string ChannelTestFrame(Selection channel) {
  // Here the channel is written by ChannelNumberChar, not IndexChar as in the set frames above.
  return std::string("QQS#MCS:") + ChannelNumberChar(channel) + "#";
}

std::string TransparentChannelFrame(Selection channel) {
  return std::string("QQS#HCS:") + ChannelNumberChar(channel) + "#";
}

}  // namespace kv::gw
