/*
 * Writes the CSV recording: a title line naming each value of each chosen channel, then per poll
 * the time, every value of every reading, and one status cell. WriteValue decides how one decoded
 * value appears. WritePollLine blanks all values of a reading that is not good and folds the words
 * of failed channels into ranges for the status cell.
 */
#include "monitor/poll_record.h"

namespace kv::monitor {
namespace {

// Values that do not read as numbers keep their words; values with no known format or coefficient
// leave the cell empty rather than showing a guessed number.
void WriteValue(CsvWriter& csv, const DecodedValue& value) {
  switch (value.state) {
    case ValueState::Measured:
      // A single-precision value is narrowed to float before it is written.
      if (value.single)
        csv.number(static_cast<float>(value.measured));
      else
        csv.number(value.measured);
      return;
    case ValueState::NotUsed:
    case ValueState::NotANumber: csv.text(value.text()); return;
    case ValueState::NoFormat:
    case ValueState::NoCoefficient: csv.text(""); return;
  }
}

}  // namespace

std::string ChannelName(int channel) { return "CH" + std::to_string(channel + 1); }

void WritePollTitles(CsvWriter& csv, const std::vector<int>& channels) {
  csv.text("time");
  for (int channel : channels) {
    for (int v = 0; v < kValuesPerChannel; ++v)
      csv.text(ChannelName(channel) + " " + modbus::ValueName(v));
  }
  csv.text("status");
  csv.endLine();
}

void WritePollLine(CsvWriter& csv, const std::string& time,
                   const std::vector<ChannelReading>& readings) {
  csv.text(time);
  // Neighbouring channels that failed alike share their words: "CH1-CH8: no reply ...".
  struct Failed {
    int first, last;
    std::string words;
  };
  std::vector<Failed> failed;
  for (const ChannelReading& reading : readings) {
    for (const DecodedValue& value : reading.values) {
      if (reading.good)
        WriteValue(csv, value);
      else
        csv.text("");
    }
    if (reading.good) continue;
    // A failed reading joins the previous range only when its channel directly follows the range's
    // last and its words match exactly. For example, CH1 and CH2 timing out alike give "CH1-CH2:
    // ...", but a good CH2 between two failed channels leaves "CH1: ...; CH3: ...". Readings that
    // are not in ascending channel order are not merged.
    if (!failed.empty() && failed.back().last + 1 == reading.channel &&
        failed.back().words == reading.status) {
      failed.back().last = reading.channel;
    } else {
      failed.push_back({reading.channel, reading.channel, reading.status});
    }
  }
  std::string status;
  for (const Failed& f : failed) {
    if (!status.empty()) status += "; ";
    status += ChannelName(f.first);
    if (f.last != f.first) status += "-" + ChannelName(f.last);
    status += ": " + f.words;
  }
  csv.text(status);
  csv.endLine();
}

}  // namespace kv::monitor
