#include "monitor/poll_record.h"

namespace kv::monitor {
namespace {

void WriteValue(CsvWriter& csv, const DecodedValue& value) {
  switch (value.state) {
    case ValueState::Measured:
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
  std::string status;
  for (const ChannelReading& reading : readings) {
    for (const DecodedValue& value : reading.values) {
      if (reading.good)
        WriteValue(csv, value);
      else
        csv.text("");
    }
    if (reading.good) continue;
    if (!status.empty()) status += "; ";
    status += ChannelName(reading.channel) + ": " + reading.status;
  }
  csv.text(status);
  csv.endLine();
}

}  // namespace kv::monitor
