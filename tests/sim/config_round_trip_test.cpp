// A whole gateway read from the simulator with the configuration's decoders, changed, written
// back with the configuration's set frames and read again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gateway/channel_frames.h"
#include "gateway/config_compare.h"
#include "gateway/config_frames.h"
#include "gateway/config_from_replies.h"
#include "gateway/system_frames.h"
#include "sim/gateway.h"
#include "sim/system_commands.h"
#include "sim_test_support.h"

namespace kv::sim {
namespace {

using gw::GatewayConfig;
using test::Ask;

// Reads the gateway as the configuration does: link check, system query and one channel query per
// channel, turned into a config. Any read note fails the test, so later comparisons only see fully
// decoded settings.
GatewayConfig Read(Gateway& gateway) {
  gw::GatewayReplies replies;
  replies.linkCheck = Ask(gateway, gw::LinkCheckFrame());
  replies.system = Ask(gateway, gw::SystemQueryFrame());
  for (int c = 0; c < kChannelCount; ++c)
    replies.channels[c] = Ask(gateway, gw::ChannelQueryFrame(c));
  const gw::ConfigRead read = gw::ConfigFromReplies(replies);
  EXPECT_EQ(read.notes, gw::ReadNotes{});
  return read.config;
}

// Plans the set frames with RS485 writing enabled and sends them in plan order; no step may be
// skipped and each frame must be answered "OK", the failing one named by its step and channel.
void Apply(Gateway& gateway, const GatewayConfig& config) {
  const gw::ApplyPlan plan = gw::PlanApply(config, gw::Rs485::Write);
  EXPECT_TRUE(plan.skipped.empty());
  for (const gw::SetFrame& frame : plan.frames) {
    EXPECT_EQ(Ask(gateway, frame.bytes), "OK") << gw::Describe(frame.step, frame.channel);
  }
}

// One difference per line, for failure messages.
std::string Lines(const std::vector<gw::Difference>& differences) {
  std::string lines;
  for (const gw::Difference& d : differences) lines += d.text + "\n";
  return lines;
}

// What a new simulator holds, as the configuration describes it.
GatewayConfig Factory() {
  GatewayConfig config;
  config.version = std::string(kFirmwareVersion);
  config.system = {.workingMode = 0,
                   .slaveAddress = 1,
                   .pollingInterval = 50,
                   .rs485BaudRate = 3,  // 9600
                   .rs485Parity = 0};
  for (gw::ChannelConfig& channel : config.channels) {
    channel.enable = true;
    channel.readMode = 1;
    channel.instrumentType = 1;
    channel.preambleLength = 5;
    channel.bufferClearTime = 10;
    channel.dataFormats = {0, 0, 0, 0, 0};
    channel.coefficients = {"1.000", "1.000", "1.000", "1.000"};
  }
  // Only kCustomMeterChannel is a custom meter, with three used parsing rows and two read
  // commands, the second disabled.
  gw::ChannelConfig& custom = config.channels[kCustomMeterChannel];
  custom.instrumentType = gw::kCustomMeter;
  custom.customMeter.addressBits = 8;
  custom.customMeter.parsing = {{{1, 3, 0}, {1, 7, 0}, {2, 3, 1}, {0, 0, 0}}};
  custom.customMeter.readCommands = {
      {{true, test::Bytes({0x01, 0x03, 0x00})}, {false, test::Bytes({0x21, 0x02, 0x00, 0x01})}}};
  return config;
}

TEST(SimConfiguration, ANewSimulatorReadsAsAWhollyKnownConfiguration) {
  Gateway gateway;
  const GatewayConfig read = Read(gateway);
  EXPECT_EQ(gw::UnknownSettings(read), std::vector<std::string>{});
  EXPECT_EQ(read.version, std::string(kFirmwareVersion));
  // operator== decides; CompareConfigs only explains a failure.
  EXPECT_TRUE(read == Factory()) << Lines(gw::CompareConfigs(read, Factory(), "read", "factory"));
}

TEST(SimConfiguration, AnAppliedConfigurationReadsBackExactlyAndChangesOnlyWhatItChanged) {
  constexpr int kCustom = kCustomMeterChannel;
  // changedSettings is the count of differences between the reads before and after applying, which
  // shows the change touched nothing else.
  const struct {
    const char* name;
    std::function<void(GatewayConfig&)> change;
    std::size_t changedSettings;
  } cases[] = {
      {"nothing", [](GatewayConfig&) {}, 0},
      {"a data format", [](GatewayConfig& c) { c.channels[3].dataFormats[2] = 3; }, 1},
      {"coefficients, one padded as the reply pads it",
       [](GatewayConfig& c) {
         // Four coefficients changed, four differences, the padded " 1234" included.
         c.channels[0].coefficients = {" 1234", "2.500", "-1.00", "0.125"};
       },
       4},
      {"basic settings",
       [](GatewayConfig& c) {
         gw::ChannelConfig& channel = c.channels[1];
         channel.enable = false;
         channel.readMode = 0;
         channel.instrumentType = 13;
         channel.preambleLength = 9;
         channel.bufferClearTime = 999;
       },
       5},
      {"the custom meter's rows and commands",
       [](GatewayConfig& c) {
         // Nine differences: address bits, one start address, the three fields of the last row,
         // and enable and bytes of both commands.
         gw::CustomMeterConfig& m = c.channels[kCustom].customMeter;
         m.addressBits = 3;
         m.parsing[1].startAddress = 99;
         m.parsing[3] = {2, 12, 1};
         m.readCommands[0] = {false, ""};
         m.readCommands[1] = {true, std::string(gw::kMaxCommandBytes, '\xFF')};
       },
       9},
      {"a channel becomes a custom meter",
       [](GatewayConfig& c) {
         // 1 + 17: the instrument type, then every custom-meter setting that now applies: address
         // bits, twelve row fields and four command fields.
         c.channels[4].instrumentType = gw::kCustomMeter;
         c.channels[4].customMeter = c.channels[kCustom].customMeter;
         c.channels[4].customMeter.parsing[0].dataLength = 1;
       },
       1 + 17},
      {"the custom meter becomes another instrument: its own settings no longer apply",
       [](GatewayConfig& c) {
         // The same seventeen settings, counted as vanishing, plus the instrument type.
         c.channels[kCustom].instrumentType = 2;
         c.channels[kCustom].customMeter = {};
       },
       1 + 17},
      {"system settings",
       [](GatewayConfig& c) {
         c.system.workingMode = 1;
         c.system.slaveAddress = gw::kMaxSlaveAddress;
         c.system.pollingInterval = 0;
       },
       3},
      {"RS485 settings",
       [](GatewayConfig& c) {
         c.system.rs485BaudRate = 6;
         c.system.rs485Parity = 2;
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gateway gateway;
    // Read, copy, change, apply, read again; the first read is also the base the differences are
    // counted from.
    const GatewayConfig before = Read(gateway);
    GatewayConfig changed = before;
    c.change(changed);
    Apply(gateway, changed);
    const GatewayConfig after = Read(gateway);
    // The applied config must read back exactly, not just close.
    EXPECT_TRUE(after == changed) << Lines(gw::CompareConfigs(after, changed, "read", "applied"));
    EXPECT_EQ(gw::CompareConfigs(before, after).size(), c.changedSettings)
        << Lines(gw::CompareConfigs(before, after, "before", "after"));
  }
}

}  // namespace
}  // namespace kv::sim
