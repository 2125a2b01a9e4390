// A whole gateway's configuration with every setting known, for the tests of the value, its
// frames, its file and the window: channel 3 (index 2) is a custom meter, the others are
// different instruments with different settings.
#pragma once
#include <array>
#include <string>

#include "gateway/gateway_config.h"
#include "jobs/instrument_settings.h"

namespace kv::test {

inline constexpr int kSampleCustomChannel = 2;

inline gw::GatewayConfig SampleConfig() {
  gw::GatewayConfig config;
  config.version = "KV730-R 1.0";
  config.system = {.workingMode = 1,
                   .slaveAddress = 17,
                   .pollingInterval = 50,
                   .rs485BaudRate = 4,  // 19200
                   .rs485Parity = 1};   // "Odd"
  for (int c = 0; c < gw::kChannelCount; ++c) {
    gw::ChannelConfig& channel = config.channels[c];
    channel.enable = c % 3 != 1;
    channel.readMode = c % 2;
    channel.instrumentType = c == kSampleCustomChannel ? gw::kCustomMeter : 1 + c;
    channel.preambleLength = 4 + (c + 4) % 6;
    channel.bufferClearTime = 10 * c + 5;
    channel.dataFormats = {c % 2, (c + 1) % 4, (c + 2) % 4, (c + 3) % 4, c % 4};
    channel.coefficients = {"1.000", "2.500", "-0.50", std::to_string(12345 - c)};
  }
  gw::CustomMeterConfig& custom = config.channels[kSampleCustomChannel].customMeter;
  custom.addressBits = 8;
  custom.parsing = {{{1, 3, 0}, {1, 7, 0}, {2, 3, 1}, {0, 0, 0}}};
  custom.readCommands = {
      {{true, std::string("\x01\x03\x00", 3)}, {false, std::string("\x21\x02\x00\x01", 4)}}};
  return config;
}

// An instrument with every setting known, in the form a technician types it: the tag in
// lower case, the descriptor with blanks after it.
inline jobs::InstrumentSettings SampleInstrument() {
  return {.tag = "pt-101",
          .descriptor = "FEED PRESSURE   ",
          .message = "PUMP 1, GAUGE 0-16 BAR",
          .longTag = "PT-101 Zulauf, Pumpe 1 (Ø 50)",
          .finalAssembly = 12345,
          .pvUnits = 7,  // bar
          .range = jobs::PvRange{0, 16},
          .damping = 0.1f};
}

// The replies of the sample gateway to the system query and the channel queries, as the
// gateway sends them.
inline const std::string kSampleSystemReply = "QX#BA1:41#MD:1#ADR:017#JTM:050#";
inline const std::array<std::string, gw::kChannelCount> kSampleChannelReplies = {
    "QQ#HART0:1,0,01,8,005#DFO0:01230#XISH0:1.000,2.500,-0.50,12345#ZDY0:8,0000,0000,0000,0000#MD:1"
    "#CAMD01:0<00,#CAMD02:0<00,#",
    "QQ#HART1:0,1,02,9,015#DFO1:12301#XISH1:1.000,2.500,-0.50,12344#",
    "QQ#HART2:1,0,00,4,025#DFO2:03012#XISH2:1.000,2.500,-0.50,12343#ZDY2:8,1030,1070,2031,0000#MD:1"
    "#CAMD21:1<03,01 03 00#CAMD22:0<04,21 02 00 01#",
    "QQ#HART3:1,1,04,5,035#DFO3:10123#XISH3:1.000,2.500,-0.50,12342#",
    "QQ#HART4:0,0,05,6,045#DFO4:01230#XISH4:1.000,2.500,-0.50,12341#",
    "QQ#HART5:1,1,06,7,055#DFO5:12301#XISH5:1.000,2.500,-0.50,12340#",
    "QQ#HART6:1,0,07,8,065#DFO6:03012#XISH6:1.000,2.500,-0.50,12339#",
    "QQ#HART7:0,1,08,9,075#DFO7:10123#XISH7:1.000,2.500,-0.50,12338#",
};

}  // namespace kv::test
