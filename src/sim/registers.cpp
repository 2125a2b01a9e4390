/*
 * Builds the gateway's holding-register image. HoldingRegisters takes each channel's instrument
 * values, alters its loop current under the current-scale fault, and has PublishedSettings swap in
 * the settings a loop fault gets wrong. ChannelRegisters then picks and scales five values per
 * channel, and EncodeValue turns each into a register pair in the channel's data format. Each
 * channel gets ten consecutive registers.
 */
#include "sim/registers.h"

#include <bit>
#include <cmath>

#include "modbus/register_values.h"

namespace kv::sim {
namespace {

// What `channel` is published by: its own settings, with the one a loop fault gets wrong.
ChannelSettings PublishedSettings(const ChannelSettings& settings, int channel,
                                  const LoopFaults& faults) {
  // formats counts the loop current at 0 and variable n at n, while coefficients holds variable n
  // at n - 1; hence the differing indices below.
  ChannelSettings published = settings;
  if (faults.wrongWordOrder && channel == kWrongWordOrderChannel) {
    int& format = published.formats[kWrongWordOrderValue];
    format = OtherWordOrder(format);
  }
  if (faults.wrongCoefficient && channel == kWrongCoefficientChannel)
    published.coefficients[kWrongCoefficientValue - 1] *= kWrongCoefficientFactor;
  return published;
}

}  // namespace

RegisterPair EncodeValue(double value, int format) {
  std::uint32_t bits = 0;
  if (format == kUint32HighWordFirst || format == kUint32LowWordFirst) {
    // Uint32 example: 12.6 rounds to 13, giving high word 0x0000 and low word 0x000D. NaN and
    // anything at or below 0 give 0, and anything from 4294967295 up gives 0xFFFFFFFF.
    if (std::isnan(value) || value <= 0) {
      bits = 0;
    } else if (value >= 4294967295.0) {
      bits = 0xFFFFFFFFu;
    } else {
      bits = static_cast<std::uint32_t>(std::llround(value));
    }
  } else {
    // Every format that is not a Uint32 one is encoded as a float. For example 1.0 becomes
    // 0x3F800000, sent as 0x3F80, 0x0000 high word first or as 0x0000, 0x3F80 low word first.
    bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
  }
  const auto high = static_cast<std::uint16_t>(bits >> 16);
  const auto low = static_cast<std::uint16_t>(bits & 0xFFFF);
  const bool lowWordFirst = format == kFloatLowWordFirst || format == kUint32LowWordFirst;
  return lowWordFirst ? RegisterPair{low, high} : RegisterPair{high, low};
}

std::array<std::uint16_t, kRegistersPerChannel> ChannelRegisters(const ChannelSettings& channel,
                                                                 const ProcessValues& values) {
  std::array<std::uint16_t, kRegistersPerChannel> registers{};
  if (!channel.enabled) return registers;
  for (std::size_t i = 0; i < 5; ++i) {
    const double value =
        i == 0 ? values.loopCurrent
               : modbus::PublishedValue(values.variables[i - 1], channel.coefficients[i - 1]);
    const RegisterPair pair = EncodeValue(value, channel.formats[i]);
    registers[2 * i] = pair[0];
    registers[2 * i + 1] = pair[1];
  }
  return registers;
}

std::array<std::uint16_t, kRegisterCount> HoldingRegisters(const GatewayState& state,
                                                           const InstrumentStates& instruments,
                                                           double seconds,
                                                           const LoopFaults& faults) {
  std::array<std::uint16_t, kRegisterCount> registers{};
  // Channel c fills registers c*10 to c*10+9, so index 2 fills 20..29.
  for (int c = 0; c < kChannelCount; ++c) {
    ProcessValues values = InstrumentValues(c, instruments[static_cast<std::size_t>(c)], seconds);
    if (faults.wrongCurrentScale && c == kWrongCurrentScaleChannel)
      values.loopCurrent = WronglyScaledCurrent(values.loopCurrent);
    const auto channel = ChannelRegisters(PublishedSettings(state.channels[c], c, faults), values);
    for (int i = 0; i < kRegistersPerChannel; ++i)
      registers[c * kRegistersPerChannel + i] = channel[i];
  }
  return registers;
}

}  // namespace kv::sim
