#include "gateway/channel_reply.h"

#include "gateway/record_reader.h"
#include "gateway/reply_key.h"
#include "gateway/setting_lists.h"

namespace kv::gw {

namespace {

// "CAMD", the channel, the command digit, ":": enable, "<", two count digits, ",", then
// the command as hex text of 3n - 1 characters.
bool DecodeCommandRecord(std::string_view reply, std::string_view key, CommandRecord& command,
                         std::optional<ConversionFailure>& failure) {
  const auto p = FindReplyKey(reply, key);
  if (!p) return true;
  RecordReader r(reply, *p);
  command.enable = r.Digit(7);
  const auto tens = r.Digit(9);
  const auto units = r.Digit(10);
  if (tens && units) {
    const int count = 10 * *tens + *units;
    command.text = r.Text(12, count == 0 ? 0 : static_cast<std::size_t>(3 * count - 1));
  }
  failure = r.failure();
  return !failure;
}

}  // namespace

ChannelReply DecodeChannelReply(std::string_view reply, Selection knownInstrumentType) {
  ChannelReply out;
  out.valid = FindReplyKey(reply, "QQ").has_value();
  if (!out.valid) return out;

  if (const auto p = FindReplyKey(reply, "HART?:")) {
    RecordReader r(reply, *p);
    out.enable = r.Digit(6);
    out.readMode = r.Digit(8);
    out.instrumentType = r.Number(10, 2);
    out.preamble = r.Digit(13, 4);  // the digit is the preamble length, items start at "4"
    out.bufferClearTime = r.Text(15, 3);
    if ((out.failure = r.failure())) return out;
  }
  if (const auto p = FindReplyKey(reply, "DFO?:")) {
    RecordReader r(reply, *p);
    for (std::size_t i = 0; i < out.formats.size(); ++i) out.formats[i] = r.Digit(5 + i);
    if ((out.failure = r.failure())) return out;
  }
  if (const auto p = FindReplyKey(reply, "XISH?:")) {
    RecordReader r(reply, *p);
    for (std::size_t i = 0; i < out.coefficients.size(); ++i)
      out.coefficients[i] = r.Text(6 + 6 * i, 5);
  }

  // Only the custom meter has parsing rows and read commands of its own.
  out.customMeter = out.instrumentType.value_or(knownInstrumentType.index) == kCustomMeter;
  if (!*out.customMeter) return out;

  if (const auto p = FindReplyKey(reply, "ZDY?:")) {
    RecordReader r(reply, *p);
    out.addressBits = r.Digit(5, 3);  // the digit is the value shown, items start at "3"
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
      const std::size_t base = 7 + 5 * i;
      out.rows[i].command = r.Digit(base);
      out.rows[i].startAddress = r.Text(base + 1, 2);
      out.rows[i].length = r.Digit(base + 3);
    }
    if ((out.failure = r.failure())) return out;
  }
  if (const auto p = FindReplyKey(reply, "MD:")) {
    RecordReader r(reply, *p);
    out.workingMode = r.Digit(3);
    if ((out.failure = r.failure())) return out;
  }
  if (!DecodeCommandRecord(reply, "CAMD?1:", out.commands[0], out.failure)) return out;
  DecodeCommandRecord(reply, "CAMD?2:", out.commands[1], out.failure);
  return out;
}

}  // namespace kv::gw
