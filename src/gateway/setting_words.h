// Settings in the words a technician reads: a channel as the gateway numbers it ("channel 1" for
// channels[0]) and a setting as the page it comes from names it. Paths stay the file's and the
// code's names; everything a person reads goes through here.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kv::gw {

// "channel 1" .. "channel 8" for 0..7.
std::string ChannelWords(std::size_t channel);

// A setting below "system" or a channel in the page's words: "dataFormats.variable2" is
// "Format Variable 2", "customMeter.readCommand1.bytes" is "Read Meter Command 1 Bytes" (a
// custom meter's settings are known by their own names; "customMeter" alone is "Custom Meter").
// A key with a name that is no setting stands as it is.
std::string SettingWords(std::string_view key);

// A whole setting path in words: "channels[0].dataFormats.variable2" is
// "channel 1, Format Variable 2", "channels[3]" is "channel 4", "system.rs485Parity" is
// "RS485 Parity". A path outside the settings ("version", "format", "system.slaveAdress") stands
// as it is.
std::string PathWords(std::string_view path);

}  // namespace kv::gw
