/*
 * Checks the key search against a plain first-match search, and checks the system and channel
 * reply decoders field by field. Each decoder's fields are listed as Records: a key, and for each
 * field its offset from the key's start, its width, its kind and the decoder's value. Walk reads
 * the records in decode order and recomputes each field from the reply. Once a field fails to
 * convert, every later field must be unset and the failure must carry that field's characters. The
 * channel check also recomputes the custom-meter gate before walking the records behind it.
 */
#include "checks/gateway_invariants.h"

#include <string>
#include <vector>

#include "codec/integer_text.h"
#include "gateway/reply_key.h"

namespace kv::fuzz {

namespace {

enum class Kind {
  Digit,        // one character converted, minus the first item
  Number,       // `width` characters converted together
  Text,         // `width` characters as they stand
  CountDigit,   // a digit of a command's byte count n: converted, not reported
  CommandText,  // 3n - 1 characters as they stand (none for n = 0)
};

struct Field {
  std::string name;
  std::size_t offset;
  std::size_t width;
  Kind kind;
  // Subtracted from the converted value, so in a field counted from 4 the digit '7' is reported as
  // 3.
  int firstItem;
  std::optional<std::string> actual;  // the decoder's value, numbers in decimal
};

struct Record {
  std::string_view key;
  std::vector<Field> fields;
};

std::optional<std::string> Shown(const std::optional<int>& value) {
  if (!value) return std::nullopt;
  return std::to_string(*value);
}

std::string Quoted(const std::optional<std::string>& value) {
  return value ? "\"" + *value + "\"" : "nothing";
}

Field Digit(std::string name, std::size_t offset, const std::optional<int>& actual,
            int firstItem = 0) {
  return {std::move(name), offset, 1, Kind::Digit, firstItem, Shown(actual)};
}
Field Number(std::string name, std::size_t offset, std::size_t width,
             const std::optional<int>& actual) {
  return {std::move(name), offset, width, Kind::Number, 0, Shown(actual)};
}
Field Text(std::string name, std::size_t offset, std::size_t width,
           const std::optional<std::string>& actual) {
  return {std::move(name), offset, width, Kind::Text, 0, actual};
}

// Follows the decode order record by record and holds the decoder's fields against what the
// reply has at each key.
class Walk {
 public:
  Walk(std::string_view reply, const std::optional<gw::ConversionFailure>& failure, Violations& out)
      : reply_(reply), failure_(failure), out_(out) {}

  void Read(const std::vector<Record>& records) {
    for (const Record& record : records) Read(record);
  }

  // Records the decode must not reach: nothing of them is set.
  void Skip(const std::vector<Record>& records, const std::string& why) {
    for (const Record& record : records) {
      for (const Field& f : record.fields) Expect(out_, !f.actual, f.name + " set although " + why);
    }
  }

  bool stopped() const { return stopped_; }

  void Finish() {
    if (!stopped_)
      Expect(out_, !failure_, "failure " + Quoted(FailureText()) + " without a field that fails");
  }

 private:
  std::optional<std::string> FailureText() const {
    if (!failure_) return std::nullopt;
    return failure_->text;
  }

  void Read(const Record& record) {
    const auto p = gw::FindReplyKey(reply_, record.key);
    // A missing key leaves only this record unset; unlike a failed conversion it does not stop the
    // later records.
    bool recordStopped = stopped_ || !p;
    int count = 0;
    for (const Field& f : record.fields) {
      if (recordStopped) {
        Expect(out_, !f.actual, f.name + " set although the decode did not reach it");
        continue;
      }
      // The count digits read earlier in the record give n, and the command text spans 3n - 1
      // characters: count "12" gives 35 characters, and count "00" gives an empty text that must
      // be reported as "" rather than nothing.
      const std::size_t width = f.kind == Kind::CommandText
                                    ? (count == 0 ? 0 : static_cast<std::size_t>(3 * count - 1))
                                    : f.width;
      const std::size_t at = *p + f.offset;
      // Checking at first and then width > size - at keeps the sum at + width from overflowing.
      if (width > 0 && (at > reply_.size() || width > reply_.size() - at)) {
        // Cut off by the end of the reply: this field and the rest of the record are missing.
        Expect(out_, !f.actual, f.name + " set although it lies past the end");
        recordStopped = true;
        continue;
      }
      // A zero-width field takes no characters and may start at or past the end of the reply.
      const std::string content(width == 0 ? std::string_view() : reply_.substr(at, width));
      if (f.kind == Kind::Text || f.kind == Kind::CommandText) {
        Expect(out_, f.actual == content,
               f.name + " is " + Quoted(f.actual) + ", the reply has " + Quoted(content));
        continue;
      }
      const auto value = ParseInteger(content);
      if (!value) {
        Expect(out_, !f.actual, f.name + " set from \"" + content + "\" which does not convert");
        Expect(out_, FailureText() == content,
               "failure is " + Quoted(FailureText()) + ", the field " + f.name + " holds \"" +
                   content + "\"");
        // The walk stops as well as the record, so every later record must be unset and Finish no
        // longer demands an absent failure.
        stopped_ = recordStopped = true;
        continue;
      }
      if (f.kind == Kind::CountDigit) {
        // Tens then units: '1' and '2' give 10 * 1 + 2 = 12.
        count = 10 * count + *value;
        continue;
      }
      const std::optional<std::string> expected = std::to_string(*value - f.firstItem);
      Expect(out_, f.actual == expected,
             f.name + " is " + Quoted(f.actual) + ", expected " + Quoted(expected));
    }
  }

  std::string_view reply_;
  const std::optional<gw::ConversionFailure>& failure_;
  Violations& out_;
  bool stopped_ = false;
};

// Offsets count from the start of the key, so baud sits right after the four-character "BA1:" and
// parity follows it.
std::vector<Record> SystemRecords(const gw::SystemReply& r) {
  return {{"BA1:", {Digit("baud", 4, r.baudIndex), Digit("parity", 5, r.parityIndex)}},
          {"MD:", {Digit("working mode", 3, r.workingMode)}},
          {"ADR:", {Text("slave address", 4, 3, r.slaveAddress)}},
          {"JTM:", {Text("polling interval", 4, 3, r.pollingInterval)}}};
}

// The records before the custom-meter gate.
std::vector<Record> ChannelSettingsRecords(const gw::ChannelReply& r) {
  Record formats{"DFO?:", {}};
  // As many format and coefficient fields are checked as the decoder returned; coefficients are 5
  // characters each, 6 apart from offset 6.
  for (std::size_t i = 0; i < r.formats.size(); ++i) {
    formats.fields.push_back(Digit("format " + std::to_string(i), 5 + i, r.formats[i]));
  }
  Record coefficients{"XISH?:", {}};
  for (std::size_t i = 0; i < r.coefficients.size(); ++i) {
    coefficients.fields.push_back(
        Text("coefficient " + std::to_string(i), 6 + 6 * i, 5, r.coefficients[i]));
  }
  return {
      {"HART?:",
       {Digit("enable", 6, r.enable), Digit("read mode", 8, r.readMode),
        Number("instrument type", 10, 2, r.instrumentType), Digit("preamble", 13, r.preamble, 4),
        Text("buffer clear time", 15, 3, r.bufferClearTime)}},
      formats,
      coefficients};
}

// The records of the custom meter, behind the gate.
std::vector<Record> CustomMeterRecords(const gw::ChannelReply& r) {
  Record parsing{"ZDY?:", {Digit("address bits", 5, r.addressBits, 3)}};
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    // Each row takes 5 characters from offset 7: command digit at base, 2-character start address
    // at base + 1, length digit at base + 3, so row 1 starts at 12.
    const std::size_t base = 7 + 5 * i;
    const std::string row = "row " + std::to_string(i) + " ";
    parsing.fields.push_back(Digit(row + "command", base, r.rows[i].command));
    parsing.fields.push_back(Text(row + "start address", base + 1, 2, r.rows[i].startAddress));
    parsing.fields.push_back(Digit(row + "length", base + 3, r.rows[i].length));
  }
  // Records follow the decode order, so the MD: record is checked again after the parsing record.
  std::vector<Record> records = {parsing, {"MD:", {Digit("working mode", 3, r.workingMode)}}};
  const std::string_view keys[] = {"CAMD?1:", "CAMD?2:"};
  for (std::size_t i = 0; i < r.commands.size(); ++i) {
    const std::string name = "command " + std::to_string(i + 1) + " ";
    records.push_back({keys[i],
                       {Digit(name + "enable", 7, r.commands[i].enable),
                        {name + "count tens", 9, 1, Kind::CountDigit, 0, std::nullopt},
                        {name + "count units", 10, 1, Kind::CountDigit, 0, std::nullopt},
                        {name + "text", 12, 0, Kind::CommandText, 0, r.commands[i].text}}});
  }
  return records;
}

}  // namespace

Violations CheckReplyKey(std::string_view reply, std::string_view pattern,
                         std::optional<std::size_t> found) {
  // A '?' in the pattern matches any character, and a match must lie wholly inside the reply.
  const auto matchesAt = [&](std::size_t p) {
    if (p >= reply.size() || pattern.size() > reply.size() - p) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] != '?' && pattern[i] != reply[p + i]) return false;
    }
    return true;
  };
  std::optional<std::size_t> first;
  // The first matching start wins, e.g. pattern "D?O" in "xDFO" gives 1; an empty pattern gives 0
  // for any non-empty reply and none for an empty one.
  for (std::size_t p = 0; p < reply.size() && !first; ++p) {
    if (matchesAt(p)) first = p;
  }
  Violations v;
  Expect(v, found == first,
         "key found at " + (found ? std::to_string(*found) : "none") + ", first match at " +
             (first ? std::to_string(*first) : "none"));
  return v;
}

Violations CheckSystemReply(std::string_view reply, const gw::SystemReply& result) {
  Violations v;
  // "QX" anywhere in the reply, not only at its start, makes it valid.
  const bool marked = reply.find("QX") != std::string_view::npos;
  Expect(v, result.valid == marked, "valid does not tell whether \"QX\" is present");
  Walk walk(reply, result.failure, v);
  if (result.valid) {
    walk.Read(SystemRecords(result));
  } else {
    // An invalid reply decodes nothing; Finish then also demands that no failure is reported.
    walk.Skip(SystemRecords(result), "the reply is not valid");
  }
  walk.Finish();
  return v;
}

Violations CheckChannelReply(std::string_view reply, int currentInstrumentType, int instrumentCount,
                             const gw::ChannelReply& result) {
  Violations v;
  const bool marked = reply.find("QQ") != std::string_view::npos;
  Expect(v, result.valid == marked, "valid does not tell whether \"QQ\" is present");
  Walk walk(reply, result.failure, v);
  if (!result.valid) {
    walk.Skip(ChannelSettingsRecords(result), "the reply is not valid");
    walk.Skip(CustomMeterRecords(result), "the reply is not valid");
    // customMeter must hold no value at all here, not false.
    Expect(v, !result.customMeter, "gate set although the reply is not valid");
    walk.Finish();
    return v;
  }
  walk.Read(ChannelSettingsRecords(result));
  // A failed conversion in the settings records ends the decode before the gate, so the gate stays
  // without a value.
  if (walk.stopped()) {
    Expect(v, !result.customMeter, "gate set although the decode stopped before it");
    walk.Skip(CustomMeterRecords(result), "the decode stopped before the gate");
  } else {
    // The type as the instrument-type box holds it after the settings record; outside the list:
    // none.
    int type = result.instrumentType.value_or(currentInstrumentType);
    // With no decoded type the current one is used; decoded type 0 opens the gate, while type 5
    // with 4 instruments becomes -1 and closes it.
    if (type < 0 || type >= instrumentCount) type = -1;
    Expect(v, result.customMeter == std::optional<bool>(type == 0),
           "gate does not follow instrument type " + std::to_string(type));
    if (type == 0) {
      walk.Read(CustomMeterRecords(result));
    } else {
      walk.Skip(CustomMeterRecords(result), "the gate is closed");
    }
  }
  walk.Finish();
  return v;
}

}  // namespace kv::fuzz
