/*
 * Fills a GatewayConfig from the gateway's replies: each Fill function decodes one reply with its
 * decoder and passes every decoded field to a Taker, which writes it into the value only when it
 * lies in the setting's list or range and otherwise appends a note. ConfigFromReplies runs them
 * over one value in a fixed order, link check, system, then channels by index, and gathers all
 * notes plus one for each reply that never came. That order lets a channel reply's working mode
 * fill the system's only when the system reply left it unknown.
 */
#include "gateway/config_from_replies.h"

#include <algorithm>
#include <cstddef>

#include "gateway/channel_reply.h"
#include "gateway/config_layout.h"
#include "gateway/link_check_reply.h"
#include "gateway/setting_values.h"
#include "gateway/setting_words.h"
#include "gateway/system_reply.h"

namespace kv::gw {
namespace {

// Gives the text of a range, such as "0..13".
std::string Range(int first, int last) {
  return std::to_string(first) + ".." + std::to_string(last);
}

// Takes the decoded fields of a reply into the value, each only when it is a value the setting
// can hold; notes the others under the setting's path.
class Taker {
 public:
  // The notes are held by reference and must outlive the Taker; each Fill function keeps both in
  // its own scope.
  explicit Taker(ReadNotes& notes) : notes_(notes) {}

  // An index the gateway sent for an item of a list of `count`.
  void Index(const std::string& path, const std::optional<int>& sent, std::size_t count,
             std::optional<int>& into) {
    // The value is the index itself: with count 14 an index of 13 is taken and 14 is noted as "14
    // is not one of 0..13".
    Take(path, sent, 0, 0, static_cast<int>(count) - 1, into);
  }
  // A digit sent as an index in the list first..last: the index plus first is the value.
  void Digit(const std::string& path, const std::optional<int>& sentIndex, int first, int last,
             std::optional<int>& into) {
    // With first 3 and last 9, a sent index of 2 becomes 5 and is taken; an index of 7 becomes 10
    // and is noted.
    Take(path, sentIndex, first, first, last, into);
  }
  void Switch(const std::string& path, const std::optional<int>& sent, std::optional<bool>& into) {
    std::optional<int> index;
    Index(path, sent, 2, index);
    // Index 0 becomes false and 1 true; 2 is noted as outside 0..1 and leaves the switch as it
    // was.
    if (index) into = *index == 1;
  }
  // Digits as they stand in the reply.
  void Number(const std::string& path, const std::optional<std::string>& text, int min, int max,
              std::optional<int>& into) {
    if (!text) return;
    // An empty text and any sign or space fail the digit check and are noted, not converted.
    const bool digits = !text->empty() && std::all_of(text->begin(), text->end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return Note(path, "\"" + *text + "\" is not a number");
    const int value = std::stoi(*text);
    // A text such as "1000" against a range ending at 999 is noted with both bounds and leaves the
    // setting as it was.
    if (value < min || value > max) return Note(path, *text + " is not one of " + Range(min, max));
    into = value;
  }
  void Coefficient(const std::string& path, const std::optional<std::string>& text,
                   std::optional<std::string>& into) {
    if (!text) return;
    if (!CoefficientValue(*text)) return Note(path, "\"" + *text + "\" is not a number");
    // The text is kept as sent, not as its number, so "2.500" stays "2.500".
    into = *text;
  }
  void Bytes(const std::string& path, const std::optional<std::string>& text,
             std::optional<std::string>& into) {
    if (!text) return;
    const auto bytes = CommandBytesFromText(*text);
    if (!bytes) return Note(path, "\"" + *text + "\" is not hex bytes like \"01 03 00\"");
    // The value holds the converted bytes, not the reply's hex text.
    into = *bytes;
  }

  void Failure(const std::string& path, const std::optional<ConversionFailure>& failure) {
    if (failure) {
      // At most one such note per reply, under the reply's own path, since decoding stopped at
      // that field.
      Note(path, "\"" + failure->text + "\" is not a number; the settings after it were not taken");
    }
  }
  void Note(const std::string& path, const std::string& what) {
    notes_.push_back(PathWords(path) + ": the reply's " + what);
  }

 private:
  // The index sent plus `offset` is the value, taken when it lies in first..last.
  void Take(const std::string& path, const std::optional<int>& sentIndex, int offset, int first,
            int last, std::optional<int>& into) {
    // An empty field leaves the setting as it was, which in a new value is unknown.
    if (!sentIndex) return;
    const int value = *sentIndex + offset;
    if (value < first || value > last) {
      return Note(path, std::to_string(value) + " is not one of " + Range(first, last));
    }
    into = value;
  }

  ReadNotes& notes_;
};

}  // namespace

ReadNotes FillFromLinkCheckReply(GatewayConfig& config, std::string_view reply) {
  const LinkCheckReply r = DecodeLinkCheckReply(reply);
  // A reply without the marker leaves the version as it was; one with the marker but no version
  // also leaves it, without a note.
  if (!r.valid) return {"version: the link check's reply holds no \"QV:\""};
  if (r.version) config.version = r.version;
  return {};
}

ReadNotes FillFromSystemReply(GatewayConfig& config, std::string_view reply) {
  const SystemReply r = DecodeSystemReply(reply);
  // Without the marker nothing is taken and this single note is returned.
  if (!r.valid) return {std::string(key::kSystem) + ": the reply holds no \"QX\""};
  ReadNotes notes;
  Taker take(notes);
  SystemConfig& s = config.system;
  take.Index(SystemPath(key::kRs485BaudRate), r.baudIndex, kRs485BaudRates.size(), s.rs485BaudRate);
  take.Index(SystemPath(key::kRs485Parity), r.parityIndex, kParityNames.size(), s.rs485Parity);
  take.Index(SystemPath(key::kWorkingMode), r.workingMode, kWorkingModeNames.size(), s.workingMode);
  take.Number(SystemPath(key::kSlaveAddress), r.slaveAddress, kMinSlaveAddress, kMaxSlaveAddress,
              s.slaveAddress);
  take.Number(SystemPath(key::kPollingInterval), r.pollingInterval, 0, kMaxThreeDigits,
              s.pollingInterval);
  take.Failure(std::string(key::kSystem), r.failure);
  return notes;
}

ReadNotes FillFromChannelReply(GatewayConfig& config, int channel, std::string_view reply) {
  // at() throws for a channel outside the array before anything is changed.
  ChannelConfig& c = config.channels.at(static_cast<std::size_t>(channel));
  const std::size_t i = static_cast<std::size_t>(channel);
  // The decoder decides the custom-meter flag from the reply's type, or else from this known type,
  // which is kNone when the value holds none.
  const ChannelReply r = DecodeChannelReply(reply, c.instrumentType.value_or(Selection::kNone));
  if (!r.valid) return {ChannelWords(i) + ": the reply holds no \"QQ\""};
  ReadNotes notes;
  Taker take(notes);
  const auto path = [i](std::string_view setting) { return ChannelPath(i, setting); };
  take.Switch(path(key::kEnable), r.enable, c.enable);
  take.Index(path(key::kReadMode), r.readMode, kReadModeNames.size(), c.readMode);
  take.Index(path(key::kInstrumentType), r.instrumentType, kInstrumentTypeNames.size(),
             c.instrumentType);
  take.Digit(path(key::kPreambleLength), r.preamble, kFirstPreambleLength, kLastPreambleLength,
             c.preambleLength);
  take.Number(path(key::kBufferClearTime), r.bufferClearTime, 0, kMaxThreeDigits,
              c.bufferClearTime);
  const std::string formats = path(key::kDataFormats) + ".";
  for (std::size_t f = 0; f < r.formats.size(); ++f) {
    take.Index(formats + std::string(key::kFormatOf[f]), r.formats[f], FormatNamesOf(f).size(),
               c.dataFormats[f]);
  }
  const std::string coefficients = path(key::kCoefficients) + ".";
  for (std::size_t k = 0; k < r.coefficients.size(); ++k) {
    take.Coefficient(coefficients + std::string(key::kVariable[k]), r.coefficients[k],
                     c.coefficients[k]);
  }

  // Another type clears the whole custom meter to unknown; an empty flag, when decoding stopped
  // before the type, leaves it as it was.
  if (r.customMeter == false) c.customMeter = {};  // another instrument: none of it applies
  if (r.customMeter == true) {
    CustomMeterConfig& m = c.customMeter;
    const std::string custom = path(key::kCustomMeter) + ".";
    take.Digit(custom + std::string(key::kAddressBits), r.addressBits, kFirstAddressBits,
               kLastAddressBits, m.addressBits);
    for (std::size_t row = 0; row < r.rows.size(); ++row) {
      const std::string p =
          custom + std::string(key::kParsing) + "." + std::string(key::kVariable[row]) + ".";
      ParsingRowConfig& into = m.parsing[row];
      take.Index(p + std::string(key::kCommand), r.rows[row].command, kParsingCommandNames.size(),
                 into.command);
      take.Number(p + std::string(key::kStartAddress), r.rows[row].startAddress, 0,
                  kMaxStartAddress, into.startAddress);
      take.Index(p + std::string(key::kDataLength), r.rows[row].length, kDataLengthNames.size(),
                 into.dataLength);
    }
    // The system reply owns the working mode, so this fills it only while it is still unknown.
    if (!config.system.workingMode) {
      take.Index(SystemPath(key::kWorkingMode), r.workingMode, kWorkingModeNames.size(),
                 config.system.workingMode);
    }
    for (std::size_t n = 0; n < r.commands.size(); ++n) {
      const std::string p = custom + std::string(key::kReadCommand[n]) + ".";
      take.Switch(p + std::string(key::kEnable), r.commands[n].enable, m.readCommands[n].enable);
      take.Bytes(p + std::string(key::kBytes), r.commands[n].text, m.readCommands[n].bytes);
    }
  }
  // A conversion failure is noted once under the channel's path, after the fields taken before it.
  take.Failure(ChannelPath(i), r.failure);
  return notes;
}

ConfigRead ConfigFromReplies(const GatewayReplies& replies) {
  ConfigRead read;
  const auto add = [&read](ReadNotes notes) {
    read.notes.insert(read.notes.end(), notes.begin(), notes.end());
  };
  const auto missing = [&read](const std::string& what) {
    read.notes.push_back(what + ": no reply");
  };
  if (replies.linkCheck) {
    add(FillFromLinkCheckReply(read.config, *replies.linkCheck));
  } else {
    missing("version");
  }
  if (replies.system) {
    add(FillFromSystemReply(read.config, *replies.system));
  } else {
    missing(std::string(key::kSystem));
  }
  for (std::size_t c = 0; c < replies.channels.size(); ++c) {
    if (replies.channels[c]) {
      add(FillFromChannelReply(read.config, static_cast<int>(c), *replies.channels[c]));
    } else {
      missing(ChannelWords(c));
    }
  }
  return read;
}

}  // namespace kv::gw
