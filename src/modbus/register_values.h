// The values that register pairs hold, in the four data formats of the channel page's format
// lists. A channel publishes ten registers: the loop current and variables 1-4, two registers
// each; the variables are scaled by the channel's coefficients before they are published.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::modbus {

// Register addresses count from 0; their numbers from 40001.
constexpr int kFirstRegisterNumber = 40001;
// Channel n (0-based) publishes the registers from address 10n: the current, then variables 1-4.
constexpr int kRegistersPerChannel = 10;

// The positions of the format lists' items.
enum class DataFormat {
  FloatHighWordFirst = 0,   // "IEE754 (FF4 FF3 FF2 FF1)"
  FloatLowWordFirst = 1,    // "IEE754 (FF2 FF1 FF4 FF3)"
  Uint32HighWordFirst = 2,  // "Uint32 (FF4 FF3 FF2 FF1)"
  Uint32LowWordFirst = 3,   // "Uint32 (FF2 FF1 FF4 FF3)"
};
constexpr std::array<DataFormat, 4> kDataFormats = {
    DataFormat::FloatHighWordFirst, DataFormat::FloatLowWordFirst, DataFormat::Uint32HighWordFirst,
    DataFormat::Uint32LowWordFirst};

// True for the IEEE 754 single formats, false for the Uint32 ones.
constexpr bool IsSingle(DataFormat format) {
  return format == DataFormat::FloatHighWordFirst || format == DataFormat::FloatLowWordFirst;
}

// A list position as a format; positions outside 0..3 (no selection) give nothing.
std::optional<DataFormat> DataFormatAt(int position);
// "IEEE 754 FF4 FF3 FF2 FF1", ...
std::string DataFormatName(DataFormat format);

// The 32 bits of a pair, `first` being the register with the lower address.
std::uint32_t PairBits(std::uint16_t first, std::uint16_t second, DataFormat format);
// The pair's value: a single widened to double, or the unsigned integer.
double PairValue(std::uint16_t first, std::uint16_t second, DataFormat format);
// The pair's value as text: singles in their shortest exact form ("123.456", "1e+20", "NAN",
// "INF", "-INF"), integers in decimal.
std::string PairValueText(std::uint16_t first, std::uint16_t second, DataFormat format,
                          char decimalSeparator = '.');

// A coefficient as typed on the channel page ("1.000", "-2.5"); anything else gives nothing.
std::optional<double> ParseCoefficient(std::string_view text);

// The coefficient rule. The gateway publishes each variable multiplied by its coefficient; the
// loop current has none and is published as measured. So the instrument's own value is the
// published one divided by the coefficient; a coefficient of 0 leaves no way back (nothing).
double PublishedValue(double measured, double coefficient);
std::optional<double> MeasuredValue(double published, double coefficient);

// What the channel page shows for one of the five values of the selected channel.
struct ValueSetting {
  std::optional<DataFormat> format;        // nothing: the list has no selection
  std::optional<std::string> coefficient;  // the typed text; the loop current has none
};
using ChannelSettings = std::array<ValueSetting, 5>;  // current, variables 1-4

// "Current", "Variable_1" .. "Variable_4"
std::string ValueName(int valueIndex);

struct PairValues {
  int valueIndex = 0;                 // 0 the current, 1-4 the variables
  std::string formatName;             // of the channel's format; empty without one
  std::string value;                  // in the channel's format; empty without one
  std::string coefficient;            // the text as typed; empty for the current
  std::string unscaled;               // MeasuredValue: what the instrument sent
  std::array<std::string, 4> orders;  // in each format of kDataFormats
};

struct RegisterRow {
  int number = 0;  // 40001-based
  std::uint16_t raw = 0;
  std::string rawHex;  // "42F6"
  // Set on the first register of a pair whose partner was read too.
  std::optional<PairValues> pair;
};

// One row per register read from `start`. Pairs lie on even addresses, so a read that starts
// on an odd address leaves its first register without a pair.
std::vector<RegisterRow> RegisterRows(std::uint16_t start,
                                      const std::vector<std::uint16_t>& registers,
                                      const ChannelSettings& settings, char decimalSeparator = '.');

}  // namespace kv::modbus
