/*
 * Decodes a channel's ten registers into its five values. Each pair is read in its format; for
 * singles, HART's not-used pattern and NaN are set apart; the variables are divided by their
 * parsed coefficient while the current is taken as published. DecodedValue::text then turns each
 * state into the words the monitor shows.
 */
#include "monitor/channel_values.h"

#include <cmath>
#include <cstdio>

#include "codec/float_text.h"
#include "codec/ieee754_single.h"
#include "hart/hart_constants.h"

namespace kv::monitor {
namespace {

std::string DoubleText(double value, char decimalSeparator) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  std::string result = text;
  for (char& c : result)
    if (c == '.') c = decimalSeparator;
  return result;
}

}  // namespace

// The coefficient text is passed in because a DecodedValue keeps only the state, not the setting's
// text.
std::string DecodedValue::text(const std::string& coefficient, char decimalSeparator) const {
  switch (state) {
    case ValueState::Measured:
      if (single) return ShortestText(static_cast<float>(measured), decimalSeparator);
      return DoubleText(measured, decimalSeparator);
    case ValueState::NotUsed: return "not used";
    case ValueState::NotANumber: return "NAN";
    case ValueState::NoFormat: return "format unknown";
    case ValueState::NoCoefficient:
      // An empty text gives "coefficient unknown"; "0" gives "coefficient 0".
      return "coefficient " + (coefficient.empty() ? std::string("unknown") : coefficient);
  }
  return {};
}

DecodedValue DecodeValue(std::uint16_t first, std::uint16_t second,
                         const modbus::ValueSetting& setting, int valueIndex) {
  DecodedValue value;
  value.first = first;
  value.second = second;
  // Without a format, the value stays NoFormat with only its raw words filled.
  if (!setting.format) return value;
  const modbus::DataFormat format = *setting.format;
  value.published = modbus::PairValue(first, second, format);
  if (modbus::IsSingle(format)) {
    value.single = true;
    // Tested before the NaN test because 7F A0 00 00 is itself a NaN pattern (exponent all ones,
    // mantissa not zero) and would otherwise be reported as NAN.
    if (modbus::PairBits(first, second, format) == hart::kNotUsedBits) {
      value.state = ValueState::NotUsed;
      return value;
    }
    if (std::isnan(value.published)) {
      value.state = ValueState::NotANumber;
      return value;
    }
  }
  std::optional<double> measured = value.published;  // the current has no coefficient
  // Variables need a coefficient that parses and is not 0; otherwise measured is empty and the
  // state is NoCoefficient.
  if (valueIndex > 0) {
    const auto coefficient =
        setting.coefficient ? modbus::ParseCoefficient(*setting.coefficient) : std::nullopt;
    measured = coefficient ? modbus::MeasuredValue(value.published, *coefficient) : std::nullopt;
  }
  if (!measured) {
    value.state = ValueState::NoCoefficient;
    return value;
  }
  value.state = ValueState::Measured;
  value.measured = *measured;
  return value;
}

ChannelValues DecodeChannel(const ChannelRegisters& registers,
                            const modbus::ChannelSettings& settings) {
  ChannelValues values;
  for (std::size_t v = 0; v < values.size(); ++v) {
    // Value v uses registers 2v and 2v+1, e.g. Variable_2 uses registers 4 and 5.
    values[v] =
        DecodeValue(registers[2 * v], registers[2 * v + 1], settings[v], static_cast<int>(v));
  }
  return values;
}

}  // namespace kv::monitor
