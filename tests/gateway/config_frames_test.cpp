// The set frames that write a configuration: their order, their bytes, what is left out when a
// setting is unknown, and the RS485 settings only on request.
#include "gateway/config_frames.h"

#include <gtest/gtest.h>

#include <functional>

#include "codec/hex_display.h"
#include "support/config_sample.h"
#include "support/hex_bytes.h"

namespace kv::gw {
namespace {

using test::SampleConfig;

std::vector<std::string> Descriptions(const ApplyPlan& plan) {
  std::vector<std::string> out;
  for (const SetFrame& f : plan.frames) out.push_back(Describe(f.step, f.channel));
  return out;
}

std::vector<std::string> Skipped(const ApplyPlan& plan) {
  std::vector<std::string> out;
  for (const SkippedFrame& s : plan.skipped) out.push_back(Describe(s));
  return out;
}

// The sample has every setting known and one custom-meter channel. The expected plan is three
// frames per channel, then three more after the custom channel's basic settings, data formats and
// coefficients, then three system frames at the end. With eight channels that gives 8 × 3 + 3 + 3
// = 30 frames.
TEST(PlanApply, WritesEverySettingInOrderWithTheRs485SettingsLastAndOnlyOnRequest) {
  std::vector<std::string> expected;
  for (int c = 0; c < kChannelCount; ++c) {
    for (SetStep step : {SetStep::BasicSettings, SetStep::DataFormats, SetStep::Coefficients}) {
      expected.push_back(Describe(step, c));
    }
    if (c == test::kSampleCustomChannel) {
      for (SetStep step : {SetStep::ParsingFormat, SetStep::ReadCommand1, SetStep::ReadCommand2}) {
        expected.push_back(Describe(step, c));
      }
    }
  }
  for (SetStep step : {SetStep::WorkingMode, SetStep::SlaveAddress, SetStep::PollingInterval}) {
    // System frames carry no channel, so they are described with std::nullopt.
    expected.push_back(Describe(step, std::nullopt));
  }
  // Without an Rs485 argument the plan holds no RS485 frame, as the comparison with the list built
  // above shows.
  const ApplyPlan plan = PlanApply(SampleConfig());
  EXPECT_EQ(Descriptions(plan), expected);
  EXPECT_TRUE(plan.skipped.empty());

  // Asking for RS485 adds exactly one frame, placed after all the others, so the same list plus
  // one entry must match.
  expected.push_back("system RS485 baud rate and parity");
  const ApplyPlan withRs485 = PlanApply(SampleConfig(), Rs485::Write);
  EXPECT_EQ(Descriptions(withRs485), expected);
  EXPECT_EQ(withRs485.frames.back().bytes, "QQS#BA1:41#");
}

TEST(PlanApply, FramesCarryTheValuesAsTheGatewayReadsThem) {
  const ApplyPlan plan = PlanApply(SampleConfig(), Rs485::Write);
  std::vector<std::string> custom, system;
  // Splits the plan's bytes into the custom channel's frames and the system frames. A frame whose
  // channel is empty belongs to the system.
  for (const SetFrame& f : plan.frames) {
    if (f.channel == test::kSampleCustomChannel) custom.push_back(f.bytes);
    if (!f.channel) system.push_back(f.bytes);
  }
  // Each channel's frames come in the order basic settings, data formats, coefficients, parsing
  // format, command 1, command 2. The channel index is written from zero, so channel 3 shows as 2
  // and its commands as 21 and 22. A read command frame ends with its raw bytes and has no closing
  // '#'.
  const std::vector<std::string> expectedCustom = {
      "QQS#HART2:1,0,00,4,025#",
      "QQS#DFOT2:03012#",
      "QQS#XISH2:1.000,2.500,-0.50,12343#",
      "QQS#MDBS2:8,1030,1070,2031,0000#",
      "QQS#CAMD21:1<03," + test::Bytes({0x01, 0x03, 0x00}),
      "QQS#CAMD22:0<04," + test::Bytes({0x21, 0x02, 0x00, 0x01}),
  };
  EXPECT_EQ(custom, expectedCustom);
  EXPECT_EQ(system,
            (std::vector<std::string>{"QQS#MD:1#", "QQS#ADR:017#", "QQS#JTM:050#", "QQS#BA1:41#"}));
  // The plan begins with the first channel, index 0, before any other channel or system frame.
  EXPECT_EQ(plan.frames.front().bytes, "QQS#HART0:1,0,01,8,005#");
}

TEST(PlanApply, AFrameThatNeedsAnUnknownSettingIsSkippedAndNamesIt) {
  constexpr int kCustom = test::kSampleCustomChannel;
  // Each case forgets settings in a fresh sample and states the skipped frames and how many frames
  // are still planned. One unknown setting costs one frame (30 → 29). An unknown type on the
  // custom channel costs its basic settings and all three custom frames (30 → 26), because custom
  // frames need a known custom-meter type. With RS485 asked for the full plan has 31 frames, so
  // losing the parity frame leaves 30.
  const struct {
    const char* name;
    std::function<void(GatewayConfig&)> forget;
    Rs485 rs485;
    std::vector<std::string> skipped;
    std::size_t frames;  // of the 30 (31 with RS485) that the whole sample gives
  } cases[] = {
      {"buffer clear time",
       [](GatewayConfig& c) { c.channels[0].bufferClearTime.reset(); },
       Rs485::Leave,
       {"channel 1 basic settings not written: Buffer Clear Time (s) is unknown"},
       29},
      {"two data formats",
       [](GatewayConfig& c) {
         // Indices 0 and 3 are reported as Format Current and Format Variable 3, so index 0 is the
         // current and index k is variable k. Both go into one skip entry, joined by a comma with
         // a plural verb.
         c.channels[7].dataFormats[0].reset();
         c.channels[7].dataFormats[3].reset();
       },
       Rs485::Leave,
       {"channel 8 data formats not written: Format Current, "
        "Format Variable 3 are unknown"},
       29},
      {"a coefficient",
       [](GatewayConfig& c) { c.channels[4].coefficients[1].reset(); },
       Rs485::Leave,
       {"channel 5 coefficients not written: Coefficient Variable 2 is unknown"},
       29},
      {"a parsing row's start address",
       [](GatewayConfig& c) { c.channels[kCustom].customMeter.parsing[3].startAddress.reset(); },
       Rs485::Leave,
       {"channel 3 custom data parsing format not written: "
        "Parsing Variable 4 Start Address is unknown"},
       29},
      {"the first read command's bytes",
       [](GatewayConfig& c) { c.channels[kCustom].customMeter.readCommands[0].bytes.reset(); },
       Rs485::Leave,
       {"channel 3 read meter command 1 not written: "
        "Read Meter Command 1 Bytes is unknown"},
       29},
      {"a custom meter's instrument type",
       [](GatewayConfig& c) { c.channels[kCustom].instrumentType.reset(); },
       Rs485::Leave,
       {"channel 3 basic settings not written: Instrument Type is unknown",
        "channel 3 custom data parsing format not written: Instrument Type is unknown",
        "channel 3 read meter command 1 not written: Instrument Type is unknown",
        "channel 3 read meter command 2 not written: Instrument Type is unknown"},
       26},
      {"another instrument's type: it has no custom settings to hold back",
       [](GatewayConfig& c) { c.channels[5].instrumentType.reset(); },
       Rs485::Leave,
       {"channel 6 basic settings not written: Instrument Type is unknown"},
       29},
      {"custom settings of another instrument are not written",
       [](GatewayConfig& c) { c.channels[5].customMeter = c.channels[kCustom].customMeter; },
       Rs485::Leave,
       {},
       30},
      {"the slave address",
       [](GatewayConfig& c) { c.system.slaveAddress.reset(); },
       Rs485::Leave,
       {"system slave address not written: MODBUS Slave Address is unknown"},
       29},
      {"the parity, RS485 left alone",
       [](GatewayConfig& c) { c.system.rs485Parity.reset(); },
       Rs485::Leave,
       {},
       30},
      {"the parity, RS485 asked for",
       [](GatewayConfig& c) { c.system.rs485Parity.reset(); },
       Rs485::Write,
       {"system RS485 baud rate and parity not written: RS485 Parity is unknown"},
       30},
  };
  // Each case edits its own copy of the sample, so no change carries into the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GatewayConfig config = SampleConfig();
    c.forget(config);
    const ApplyPlan plan = PlanApply(config, c.rs485);
    EXPECT_EQ(Skipped(plan), c.skipped);
    EXPECT_EQ(plan.frames.size(), c.frames);
  }
}

TEST(PlanApply, NothingKnownWritesNothing) {
  const ApplyPlan plan = PlanApply(GatewayConfig{}, Rs485::Write);
  EXPECT_TRUE(plan.frames.empty());
  // Three frames per channel and four of the system; no custom meter is known of.
  ASSERT_EQ(plan.skipped.size(), 3u * kChannelCount + 4u);
  // Index 1 is channel 1's data formats, the second skip after its basic settings; all five
  // formats are named, in order.
  EXPECT_EQ(Describe(plan.skipped[1]),
            "channel 1 data formats not written: Format Current, "
            "Format Variable 1, Format Variable 2, "
            "Format Variable 3, Format Variable 4 are unknown");
}

// A reply counts as a refusal when it holds ERR, alone or after other text and before a line end.
// An empty reply is not a refusal.
TEST(IsRefusal, TheGatewaySaysErr) {
  EXPECT_TRUE(IsRefusal("ERR"));
  EXPECT_TRUE(IsRefusal("QQS ERR\r\n"));
  EXPECT_FALSE(IsRefusal("OK"));
  EXPECT_FALSE(IsRefusal(""));
}

}  // namespace
}  // namespace kv::gw
