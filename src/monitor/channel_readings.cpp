/*
 * Splits each read of a poll into per-channel readings. For every channel a read was planned for,
 * it takes the channel's ten registers at their offset within the read and decodes them with that
 * channel's settings. A read that was not good, or carried too few words, marks its channels not
 * good and passes on the read's words.
 */
#include "monitor/channel_readings.h"

#include <algorithm>

namespace kv::monitor {

std::vector<ChannelReading> ReadingsOf(const Poll& poll, const SettingsTable& settings) {
  std::vector<ChannelReading> readings;
  for (const PollRead& read : poll.reads) {
    for (int channel : read.planned.channels) {
      ChannelReading reading;
      reading.channel = channel;
      // The channel's offset inside the read, e.g. channel 3 in a read starting at 20 gives from
      // 10, so registers 10..19 are used.
      const std::size_t from =
          static_cast<std::size_t>(channel * modbus::kRegistersPerChannel - read.planned.start);
      // The length test guards a good read whose reply brought fewer words than planned.
      reading.good = read.status == ReadStatus::Good &&
                     read.registers.size() >= from + modbus::kRegistersPerChannel;
      if (!reading.good) {
        reading.status = read.words;
      } else {
        std::copy_n(read.registers.begin() + static_cast<std::ptrdiff_t>(from),
                    modbus::kRegistersPerChannel, reading.registers.begin());
        reading.values =
            DecodeChannel(reading.registers, settings[static_cast<std::size_t>(channel)]);
      }
      readings.push_back(std::move(reading));
    }
  }
  // Readings come out grouped by read; the sort puts them in channel order.
  std::sort(readings.begin(), readings.end(),
            [](const ChannelReading& a, const ChannelReading& b) { return a.channel < b.channel; });
  return readings;
}

}  // namespace kv::monitor
