// A poll's readings: each chosen channel's registers out of the read that holds them, decoded
// with its own settings; and the recording's CSV lines made of them.
#include "monitor/poll_record.h"

#include <gtest/gtest.h>

#include <sstream>

#include "poll_rig.h"

namespace kv::monitor {
namespace {

using modbus::DataFormat;

// One read of channels 1 and 3 (registers 0..29), good; one read of channel 5, refused.
Poll SamplePoll() {
  // Thirty zeroed registers cover channels 1 to 3 at addresses 0 to 29; channel 2's ten at 10 to
  // 19 are not chosen and stay zero.
  std::vector<std::uint16_t> registers(30, 0);
  const std::uint16_t channel1[] = {0x4140, 0x0000, 0x4248, 0x0000, 0x0000,
                                    0x0064, 0x7FA0, 0x0000, 0x7FC0, 0x0000};
  const std::uint16_t channel3[] = {0x4180, 0x0000, 0xC148, 0x0000, 0x0000,
                                    0x0007, 0x0000, 0x0000, 0x3F80, 0x0000};
  std::copy(std::begin(channel1), std::end(channel1), registers.begin());
  // Channel 3's registers start at address 20, two channels of ten after channel 1's.
  std::copy(std::begin(channel3), std::end(channel3), registers.begin() + 20);
  Poll poll;
  poll.number = 1;
  // Fields in order: the planned read (start 0, 30 registers, channel indexes 0 and 2), status,
  // words, registers and an empty exchange.
  poll.reads.push_back({{0, 30, {0, 2}}, ReadStatus::Good, "", registers, {}});
  // Channel 5's refused read carries no registers.
  poll.reads.push_back(
      {{40, 10, {4}}, ReadStatus::Exception, "exception 2: illegal data address", {}, {}});
  return poll;
}

SettingsTable SampleSettings() {
  SettingsTable settings;
  // Entries are keyed by channel index, one per value (current, then four variables), each with a
  // format and a coefficient; channel 5 has none, since its read failed.
  settings[0] = {{{DataFormat::FloatHighWordFirst, std::nullopt},
                  {DataFormat::FloatHighWordFirst, "2.000"},
                  {DataFormat::Uint32HighWordFirst, "-4"},
                  {DataFormat::FloatHighWordFirst, "1.000"},
                  {DataFormat::FloatHighWordFirst, "1.000"}}};
  // The coefficient "0" and the missing format make channel 3's last two values blank in the CSV.
  settings[2] = {{{DataFormat::FloatHighWordFirst, std::nullopt},
                  {DataFormat::FloatHighWordFirst, "1.000"},
                  {DataFormat::Uint32HighWordFirst, "2"},
                  {DataFormat::FloatHighWordFirst, "0"},
                  {std::nullopt, "1.000"}}};
  return settings;
}

TEST(PollReadings, EachChannelFromTheReadThatHoldsItWithItsOwnSettings) {
  // One reading per chosen channel, in channel order across both reads.
  const std::vector<ChannelReading> readings = ReadingsOf(SamplePoll(), SampleSettings());
  ASSERT_EQ(readings.size(), 3u);
  EXPECT_EQ(readings[0].channel, 0);
  EXPECT_EQ(readings[1].channel, 2);
  EXPECT_EQ(readings[2].channel, 4);
  EXPECT_TRUE(readings[0].good);
  // 0x4180 is the single 16, taken from address 20 rather than from the read's start.
  EXPECT_EQ(readings[1].registers[0], 0x4180);  // channel 3's own registers, from address 20
  EXPECT_EQ(readings[1].values[1].text(), "-12.5");
  EXPECT_EQ(readings[1].values[2].text(), "3.5");
  EXPECT_FALSE(readings[2].good);
  EXPECT_EQ(readings[2].status, "exception 2: illegal data address");
}

TEST(PollRecord, TitlesThenOneLinePerPollWithEveryValue) {
  std::ostringstream out;
  // EachLine flushes the stream after every line written.
  CsvWriter csv(out, CsvFlush::EachLine);
  WritePollTitles(csv, {0, 2, 4});
  WritePollLine(csv, "2026-12-12T09:05:03.042Z", ReadingsOf(SamplePoll(), SampleSettings()));
  Poll good = SamplePoll();
  // Without the refused read, this line has only CH1 and CH3 fields and then an empty status, so
  // it is shorter than the titles.
  good.reads.pop_back();
  WritePollLine(csv, "2026-12-12T09:05:04.042Z", ReadingsOf(good, SampleSettings()));
  Poll silent = SamplePoll();
  // Channels 1 and 3 failed alike but are not neighbours, so the status names them one by one.
  silent.reads[0] = {{0, 30, {0, 2}}, ReadStatus::TimeOut, "no reply within 3000 ms", {}, {}};
  WritePollLine(csv, "2026-12-12T09:05:05.042Z", ReadingsOf(silent, SampleSettings()));

  EXPECT_EQ(out.str(),
            "time,CH1 Current,CH1 Variable_1,CH1 Variable_2,CH1 Variable_3,CH1 Variable_4,"
            "CH3 Current,CH3 Variable_1,CH3 Variable_2,CH3 Variable_3,CH3 Variable_4,"
            "CH5 Current,CH5 Variable_1,CH5 Variable_2,CH5 Variable_3,CH5 Variable_4,status\r\n"
            // 12 mA; 50 / 2; 100 / -4; not used; a NaN. 16 mA; -12.5; 7 / 2; coefficient 0
            // and format unknown give no value. Channel 5 was refused.
            "2026-12-12T09:05:03.042Z,12,25,-25,not used,NAN,16,-12.5,3.5,,,,,,,,"
            "CH5: exception 2: illegal data address\r\n"
            "2026-12-12T09:05:04.042Z,12,25,-25,not used,NAN,16,-12.5,3.5,,,\r\n"
            "2026-12-12T09:05:05.042Z,,,,,,,,,,,,,,,,CH1: no reply within 3000 ms; CH3: no "
            "reply within 3000 ms; CH5: exception 2: illegal data address\r\n");
  // Neighbours that failed alike are named once.
  std::ostringstream range;
  CsvWriter rangeCsv(range);
  Poll all;
  // One timed-out read of all eight channels; no channel's settings are needed, since no value is
  // decoded.
  all.reads.push_back(
      {{0, 80, {0, 1, 2, 3, 4, 5, 6, 7}}, ReadStatus::TimeOut, "no reply within 3000 ms", {}, {}});
  WritePollLine(rangeCsv, "t", ReadingsOf(all, SampleSettings()));
  // After t come 40 empty values, eight channels of five each, then the status naming the run
  // CH1-CH8 once.
  EXPECT_EQ(range.str(), "t" + std::string(40, ',') + ",CH1-CH8: no reply within 3000 ms\r\n");
}

}  // namespace
}  // namespace kv::monitor
