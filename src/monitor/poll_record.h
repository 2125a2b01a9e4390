// A recording of polls as CSV, written through the one CSV writer: a title line naming every
// value, then one line per poll with its time and every value. The page and kv730r-cli poll
// write it alike.
#pragma once
#include <string>
#include <vector>

#include "codec/csv_writer.h"
#include "monitor/channel_readings.h"

namespace kv::monitor {

// "time", then "CH1 Current", "CH1 Variable_1" .. "CH1 Variable_4" for each channel (0-based
// in `channels`, ascending), then "status".
void WritePollTitles(CsvWriter& csv, const std::vector<int>& channels);

// The time as given, then each value: a number ("." for decimals), "not used", "NAN", or empty
// when it has no value (its channel's read failed, its format or coefficient is unknown); then
// the status: empty when every read was good, else "CH3: " and the words of each that was not,
// separated by "; " (neighbours that failed alike as one: "CH1-CH8: no reply within 3000 ms").
void WritePollLine(CsvWriter& csv, const std::string& time,
                   const std::vector<ChannelReading>& readings);

// "CH3"
std::string ChannelName(int channel);

}  // namespace kv::monitor
