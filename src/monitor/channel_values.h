// A channel's registers read back into the values its instrument measured: each pair in the
// channel's data format, the variables divided by their coefficients (modbus::MeasuredValue).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "modbus/register_values.h"

namespace kv::monitor {

enum class ValueState {
  Measured,       // a number (infinities included)
  NotUsed,        // HART's not-used single, 7F A0 00 00
  NotANumber,     // any other NaN pattern
  NoFormat,       // the channel's format for it is unknown
  NoCoefficient,  // its coefficient is no number, or 0
};

struct DecodedValue {
  ValueState state = ValueState::NoFormat;
  double measured = 0;   // Measured: the instrument's value
  bool single = false;   // Measured: it came from an IEEE 754 single, and is shown as one
  double published = 0;  // the pair as the gateway published it, before the coefficient
  std::uint16_t first = 0, second = 0;  // the registers, lower address first

  // "12.5" (with `decimalSeparator`), "not used", "NAN", "format unknown"; for NoCoefficient
  // "coefficient " and the coefficient's text ("coefficient 0"), or "coefficient unknown".
  std::string text(const std::string& coefficient = {}, char decimalSeparator = '.') const;
};

// Current, variables 1-4.
inline constexpr int kValuesPerChannel = modbus::kRegistersPerChannel / 2;

// `valueIndex` 0 is the current, published as measured; 1-4 the variables, which need their
// coefficient.
DecodedValue DecodeValue(std::uint16_t first, std::uint16_t second,
                         const modbus::ValueSetting& setting, int valueIndex);
using ChannelValues = std::array<DecodedValue, kValuesPerChannel>;
using ChannelRegisters = std::array<std::uint16_t, modbus::kRegistersPerChannel>;

ChannelValues DecodeChannel(const ChannelRegisters& registers,
                            const modbus::ChannelSettings& settings);

}  // namespace kv::monitor
