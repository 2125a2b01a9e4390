// Setting paths in the words a technician reads.
#include "gateway/setting_words.h"

#include <gtest/gtest.h>

namespace kv::gw {
namespace {

// A channel index is shown plus one, and each known setting key takes the words shown on the page,
// joined after the channel by a comma. A path that does not fit the layout (an unknown or misspelt
// name, a non-numeric or overlong index, a trailing character) comes back unchanged.
TEST(PathWords, ChannelsCountFromOneAndSettingsTakeThePagesWords) {
  const struct {
    const char* path;
    const char* words;
  } cases[] = {
      {"channels[0]", "channel 1"},
      {"channels[7]", "channel 8"},
      {"channels[0].dataFormats.variable2", "channel 1, Format Variable 2"},
      {"channels[2].dataFormats.current", "channel 3, Format Current"},
      {"channels[3].coefficients.variable4", "channel 4, Coefficient Variable 4"},
      {"channels[1].preambleLength", "channel 2, Preamble Length"},
      {"channels[5].customMeter.readCommand1.bytes", "channel 6, Read Meter Command 1 Bytes"},
      {"channels[5].customMeter.parsing.variable3.startAddress",
       "channel 6, Parsing Variable 3 Start Address"},
      {"channels[5].customMeter", "channel 6, Custom Meter"},
      {"system.rs485Parity", "RS485 Parity"},
      {"system.pollingInterval", "Meter Polling Interval (x10 ms)"},
      {"channels[0].instrument.tag", "channel 1, Instrument Tag"},
      {"channels[7].instrument.finalAssembly", "channel 8, Instrument Final Assembly Number"},
      // Outside the settings, or not a path the layout makes: as it stands.
      {"system", "system"},
      {"version", "version"},
      {"channels[", "channels["},
      {"channels[x].enable", "channels[x].enable"},
      {"channels[2]x", "channels[2]x"},
      {"channels[0].dataFormats.voltage", "channels[0].dataFormats.voltage"},
      {"system.slaveAdress", "system.slaveAdress"},
      {"channels[99999999999999999999999].enable", "channels[99999999999999999999999].enable"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PathWords(c.path), c.words) << c.path;
}

// SettingWords takes a key without the channel part and gives the same words PathWords uses. An
// unknown name under a known group is returned as it is.
TEST(SettingWords, AKeyWithANameThatIsNoSettingStandsAsItIs) {
  EXPECT_EQ(SettingWords("dataFormats.variable1"), "Format Variable 1");
  EXPECT_EQ(SettingWords("dataFormats.somethingNew"), "dataFormats.somethingNew");
}

}  // namespace
}  // namespace kv::gw
