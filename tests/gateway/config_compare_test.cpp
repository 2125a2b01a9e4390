// Differences between two configurations, and what one leaves unknown.
#include "gateway/config_compare.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/config_sample.h"

namespace kv::gw {
namespace {

using test::SampleConfig;

// Two empty configurations also compare equal, so unknown on both sides is no difference.
TEST(CompareConfigs, EqualValuesHaveNoDifferences) {
  EXPECT_TRUE(CompareConfigs(SampleConfig(), SampleConfig()).empty());
  EXPECT_TRUE(CompareConfigs(GatewayConfig{}, GatewayConfig{}).empty());
  // The version describes the gateway, it is not one of its settings.
  GatewayConfig other = SampleConfig();
  other.version = "2.0";
  EXPECT_TRUE(CompareConfigs(SampleConfig(), other).empty());
}

// Each case changes the right-hand side. Each changed setting yields one text: the channel counted
// from 1, the setting, then the left and right values after the given words.
TEST(CompareConfigs, OneEntryPerSettingWithBothValuesInWords) {
  const struct {
    const char* name;
    std::function<void(GatewayConfig&)> change;  // to the right-hand side
    std::vector<std::string> texts;
  } cases[] = {
      {"a data format",
       [](GatewayConfig& c) { c.channels[3].dataFormats[2] = 3; },
       {"channel 4, Format Variable 2: file \"1 IEE754 (FF2 FF1 FF4 FF3)\", "
        "gateway \"3 Uint32 (FF2 FF1 FF4 FF3)\""}},
      {"names of list items",
       [](GatewayConfig& c) {
         // List settings print their item name in quotes, while the baud rate prints as its
         // number.
         c.system.workingMode = 0;
         c.system.rs485BaudRate = 6;
         c.system.rs485Parity = 2;
         c.channels[0].instrumentType = 13;
       },
       {"Working Mode: file \"MODBUS_RTU Mode\", gateway \"Transparent Mode\"",
        "RS485 Baud Rate: file 19200, gateway 57600",
        "RS485 Parity: file \"Odd\", gateway \"Even\"",
        "channel 1, Instrument Type: file \"1)Currency_Meter\", gateway \"13)3051AMV\""}},
      {"switches and numbers",
       [](GatewayConfig& c) {
         c.channels[1].enable = true;
         c.channels[1].preambleLength = 4;
       },
       {"channel 2, Enable: file false, gateway true",
        "channel 2, Preamble Length: file 9, gateway 4"}},
      {"custom meter",
       [](GatewayConfig& c) {
         CustomMeterConfig& m = c.channels[2].customMeter;
         m.parsing[1].dataLength = 1;
         m.readCommands[0].bytes = "";
         m.readCommands[1].enable = true;
       },
       {"channel 3, Parsing Variable 2 Data Length: file \"4 byte\", gateway \"8 byte\"",
        "channel 3, Read Meter Command 1 Bytes: file \"01 03 00\", gateway \"\"",
        "channel 3, Read Meter Command 2 Enable: file false, gateway true"}},
      {"unknown on one side only",
       [](GatewayConfig& c) {
         // An empty value on one side prints as unknown and still counts as a difference.
         c.system.slaveAddress.reset();
         c.channels[6].customMeter.addressBits = 5;
       },
       {"MODBUS Slave Address: file 17, gateway unknown",
        "channel 7, Address Bits: file unknown, gateway 5"}},
      {"coefficients equal as numbers",
       [](GatewayConfig& c) {
         // Coefficients compare as numbers, so "1" equals "1.000" and " 2.5 " equals the sample's
         // "2.500".
         c.channels[0].coefficients = {"1", " 2.5 ", "-.5", "12345"};
       },
       {}},
      {"coefficients that differ as numbers",
       [](GatewayConfig& c) {
         c.channels[0].coefficients[0] = "1.001";
         // Numeric comparison still shows both texts as they stand, "2.500" against "-2.50".
         c.channels[0].coefficients[1] = "-2.50";
       },
       {"channel 1, Coefficient Variable 1: file \"1.000\", gateway \"1.001\"",
        "channel 1, Coefficient Variable 2: file \"2.500\", gateway \"-2.50\""}},
      {"coefficients compared as text when one is no number",
       [](GatewayConfig& c) { c.channels[0].coefficients[0] = "1.0x"; },
       {"channel 1, Coefficient Variable 1: file \"1.000\", gateway \"1.0x\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GatewayConfig right = SampleConfig();
    c.change(right);
    std::vector<std::string> texts;
    for (const Difference& d : CompareConfigs(SampleConfig(), right, "file", "gateway")) {
      texts.push_back(d.text);
    }
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(CompareConfigs, EachDifferenceKeepsItsPathAndBothWords) {
  // Without words the texts use "left" and "right". The path keeps the zero-based channel index 3
  // where the text says channel 4.
  GatewayConfig right = SampleConfig();
  right.channels[3].dataFormats[2].reset();
  const std::vector<Difference> d = CompareConfigs(SampleConfig(), right);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].path, "channels[3].dataFormats.variable2");
  EXPECT_EQ(d[0].left, "\"1 IEE754 (FF2 FF1 FF4 FF3)\"");
  EXPECT_EQ(d[0].right, std::nullopt);
  EXPECT_EQ(d[0].text,
            "channel 4, Format Variable 2: left \"1 IEE754 (FF2 FF1 FF4 FF3)\", right unknown");
}

TEST(UnknownSettings, ListsWhatIsUnknownWhereItApplies) {
  GatewayConfig config = SampleConfig();
  // Channel 4's empty custom-meter settings are not listed while its known type leaves them out;
  // they appear once the type is reset.
  EXPECT_TRUE(UnknownSettings(config).empty());
  config.system.pollingInterval.reset();
  config.channels[4].instrumentType.reset();  // its custom meter settings might now apply
  config.channels[2].customMeter.readCommands[1].bytes.reset();
  // System paths come first, then channels in index order, and within channel 4 its type comes
  // before its custom-meter settings.
  const std::vector<std::string> unknown = UnknownSettings(config);
  ASSERT_GE(unknown.size(), 4u);
  EXPECT_EQ(unknown[0], "system.pollingInterval");
  EXPECT_EQ(unknown[1], "channels[2].customMeter.readCommand2.bytes");
  EXPECT_EQ(unknown[2], "channels[4].instrumentType");
  EXPECT_EQ(unknown[3], "channels[4].customMeter.addressBits");
  // The address bits, three settings of each of four rows, two of each of two read commands.
  EXPECT_EQ(unknown.size(), 3u + 1u + 12u + 4u);
  // With everything unknown: 5 system settings plus, for each of 8 channels, 14 own and 17
  // custom-meter settings, that is 5 + 8 × 31 = 253.
  EXPECT_EQ(UnknownSettings(GatewayConfig{}).size(), 5u + 8u * (14u + 17u));
}

}  // namespace
}  // namespace kv::gw
