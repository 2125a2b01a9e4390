// Registers read back into the instruments' values: every format and word order, the
// coefficient rule, negative values, HART's not-used single and the other NaN patterns, and the
// values that cannot be had.
#include "monitor/channel_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::monitor {
namespace {

using modbus::DataFormat;
constexpr auto kFloatHigh = DataFormat::FloatHighWordFirst;
constexpr auto kFloatLow = DataFormat::FloatLowWordFirst;
constexpr auto kUintHigh = DataFormat::Uint32HighWordFirst;
constexpr auto kUintLow = DataFormat::Uint32LowWordFirst;

TEST(ChannelValues, DecodingTable) {
  const struct {
    const char* name;
    std::uint16_t first, second;
    std::optional<DataFormat> format;
    std::optional<std::string> coefficient;
    int valueIndex;
    ValueState state;
    const char* text;
  } cases[] = {
      // Each format and word order; the current is published as measured.
      {"single, high word first", 0x4148, 0x0000, kFloatHigh, std::nullopt, 0, ValueState::Measured,
       "12.5"},
      {"single, low word first", 0x0000, 0x4148, kFloatLow, std::nullopt, 0, ValueState::Measured,
       "12.5"},
      {"Uint32, high word first", 0x0001, 0x86A0, kUintHigh, "1.000", 1, ValueState::Measured,
       "100000"},
      {"Uint32, low word first", 0x86A0, 0x0001, kUintLow, "1.000", 1, ValueState::Measured,
       "100000"},
      {"single 123.456", 0x42F6, 0xE979, kFloatHigh, "1", 2, ValueState::Measured, "123.456"},
      // The coefficient rule: the published value divided by the coefficient.
      {"single 50 with 2.5", 0x4248, 0x0000, kFloatHigh, "2.5", 1, ValueState::Measured, "20"},
      {"Uint32 100000 with 10", 0x0001, 0x86A0, kUintHigh, " 10.0", 3, ValueState::Measured,
       "10000"},
      {"Uint32 7 with 2", 0x0000, 0x0007, kUintHigh, "2", 4, ValueState::Measured, "3.5"},
      {"the current takes no coefficient", 0x4080, 0x0000, kFloatHigh, "2.000", 0,
       ValueState::Measured, "4"},
      // Negative values, and a negative coefficient that turns an unsigned one negative.
      {"single -12.5 with 2", 0xC148, 0x0000, kFloatHigh, "2", 1, ValueState::Measured, "-6.25"},
      {"single 10 with -1", 0x4120, 0x0000, kFloatHigh, "-1", 1, ValueState::Measured, "-10"},
      {"Uint32 100 with -4", 0x0000, 0x0064, kUintHigh, "-4", 2, ValueState::Measured, "-25"},
      // HART's not-used single in either word order; as an integer it is only a number.
      {"not used, high word first", 0x7FA0, 0x0000, kFloatHigh, "1", 1, ValueState::NotUsed,
       "not used"},
      {"not used, low word first", 0x0000, 0x7FA0, kFloatLow, "2", 1, ValueState::NotUsed,
       "not used"},
      {"not used as Uint32", 0x7FA0, 0x0000, kUintHigh, "1", 1, ValueState::Measured, "2141192192"},
      // Other NaN patterns; infinities are values.
      {"quiet NaN", 0x7FC0, 0x0000, kFloatHigh, "1", 1, ValueState::NotANumber, "NAN"},
      {"negative quiet NaN", 0xFFC0, 0x0000, kFloatHigh, "1", 1, ValueState::NotANumber, "NAN"},
      {"signalling NaN", 0x7F80, 0x0001, kFloatHigh, "1", 1, ValueState::NotANumber, "NAN"},
      {"next to not used", 0x7FA0, 0x0001, kFloatHigh, "1", 1, ValueState::NotANumber, "NAN"},
      {"infinity with 2", 0x7F80, 0x0000, kFloatHigh, "2", 1, ValueState::Measured, "INF"},
      {"minus infinity", 0x0000, 0xFF80, kFloatLow, std::nullopt, 0, ValueState::Measured, "-INF"},
      // Values that cannot be had.
      {"no format", 0x4148, 0x0000, std::nullopt, "1", 1, ValueState::NoFormat, "format unknown"},
      {"coefficient 0", 0x4148, 0x0000, kFloatHigh, "0.000", 1, ValueState::NoCoefficient,
       "coefficient 0.000"},
      {"coefficient no number", 0x4148, 0x0000, kFloatHigh, "1.2.3", 1, ValueState::NoCoefficient,
       "coefficient 1.2.3"},
      {"coefficient unknown", 0x4148, 0x0000, kFloatHigh, std::nullopt, 1,
       ValueState::NoCoefficient, "coefficient unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedValue value =
        DecodeValue(c.first, c.second, {c.format, c.coefficient}, c.valueIndex);
    EXPECT_EQ(value.state, c.state);
    EXPECT_EQ(value.text(c.coefficient.value_or("")), c.text);
    EXPECT_EQ(value.first, c.first);
    EXPECT_EQ(value.second, c.second);
  }
}

TEST(ChannelValues, ValuesKeepWhatWasPublishedAndShowTheWindowsDecimalSeparator) {
  const DecodedValue value = DecodeValue(0x4248, 0x0000, {kFloatHigh, "4"}, 1);  // 50 / 4
  EXPECT_DOUBLE_EQ(value.published, 50);
  EXPECT_DOUBLE_EQ(value.measured, 12.5);
  EXPECT_TRUE(value.single);
  EXPECT_EQ(value.text("4", ','), "12,5");
  // A single divided by its coefficient shows as a single: 0.1 / 3, not its double's digits.
  EXPECT_EQ(DecodeValue(0x3DCC, 0xCCCD, {kFloatHigh, "3"}, 1).text(), "0.033333335");
  EXPECT_EQ(DecodeValue(0x0000, 0x0001, {kUintHigh, "3"}, 1).text(), "0.3333333333");
}

TEST(ChannelValues, AChannelsTenRegistersGiveItsCurrentAndFourVariables) {
  const ChannelRegisters registers = {0x4140, 0x0000, 0x0000, 0x4348, 0x0000,
                                      0x03E8, 0x7FA0, 0x0000, 0x4120, 0x0000};
  const modbus::ChannelSettings settings = {{{kFloatHigh, std::nullopt},
                                             {kFloatLow, "2.000"},
                                             {kUintHigh, "10"},
                                             {kFloatHigh, "1.000"},
                                             {std::nullopt, "1.000"}}};
  const ChannelValues values = DecodeChannel(registers, settings);
  const char* texts[] = {"12", "100", "100", "not used", "format unknown"};
  for (std::size_t v = 0; v < values.size(); ++v) EXPECT_EQ(values[v].text("1"), texts[v]) << v;
}

}  // namespace
}  // namespace kv::monitor
