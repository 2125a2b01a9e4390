// A whole gateway's configuration with every setting known, for the tests of the value, its
// frames, its file and the window: channel 3 (index 2) is a custom meter, the others are
// different instruments with different settings.
#pragma once
#include <string>

#include "gateway/gateway_config.h"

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

}  // namespace kv::test
