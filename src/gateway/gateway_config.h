// A whole gateway's configuration as one value: its version, its system settings and the
// settings of its eight channels. Every field may be unknown (empty): a setting that a reply
// did not hold, or that a file leaves null, is unknown rather than a default.
//
// List settings hold the index the gateway sends and replies for the item (setting_lists.h);
// numbers the gateway sends as their own digits hold the number.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "gateway/setting_lists.h"

namespace kv::gw {

// Numbers as the frames carry them: three digits for the times, two for a start address.
inline constexpr int kMinSlaveAddress = 1;  // MODBUS: 0 is broadcast, 248 on are reserved
inline constexpr int kMaxSlaveAddress = 247;
inline constexpr int kMaxThreeDigits = 999;
inline constexpr int kMaxStartAddress = 99;

struct SystemConfig {
  std::optional<int> workingMode;      // kWorkingModeNames
  std::optional<int> slaveAddress;     // kMinSlaveAddress..kMaxSlaveAddress
  std::optional<int> pollingInterval;  // units of 10 ms, 0..kMaxThreeDigits
  std::optional<int> rs485BaudRate;    // kRs485BaudRates
  std::optional<int> rs485Parity;      // kParityNames
  friend bool operator==(const SystemConfig&, const SystemConfig&) = default;
};

// How one variable of a custom meter is taken from a read command's reply.
struct ParsingRowConfig {
  std::optional<int> command;       // kParsingCommandNames
  std::optional<int> startAddress;  // 0..kMaxStartAddress
  std::optional<int> dataLength;    // kDataLengthNames
  friend bool operator==(const ParsingRowConfig&, const ParsingRowConfig&) = default;
};

struct ReadCommandConfig {
  std::optional<bool> enable;
  std::optional<std::string> bytes;  // raw, at most kMaxCommandBytes
  friend bool operator==(const ReadCommandConfig&, const ReadCommandConfig&) = default;
};

// What only a channel of instrument type kCustomMeter has.
struct CustomMeterConfig {
  std::optional<int> addressBits;           // kFirstAddressBits..kLastAddressBits
  std::array<ParsingRowConfig, 4> parsing;  // variables 1 to 4
  std::array<ReadCommandConfig, 2> readCommands;
  friend bool operator==(const CustomMeterConfig&, const CustomMeterConfig&) = default;
};

struct ChannelConfig {
  std::optional<bool> enable;
  std::optional<int> readMode;         // kReadModeNames
  std::optional<int> instrumentType;   // kInstrumentTypeNames
  std::optional<int> preambleLength;   // kFirstPreambleLength..kLastPreambleLength
  std::optional<int> bufferClearTime;  // seconds, 0..kMaxThreeDigits
  // Current (0..kCurrentFormatCount-1), then variables 1 to 4 (kDataFormatNames).
  std::array<std::optional<int>, 5> dataFormats;
  // Variables 1 to 4, as the gateway stores them: a decimal number in at most five characters
  // ("1.000", " 2.5"); see CoefficientValue.
  std::array<std::optional<std::string>, 4> coefficients;
  CustomMeterConfig customMeter;  // known only for a custom meter
  friend bool operator==(const ChannelConfig&, const ChannelConfig&) = default;
};

struct GatewayConfig {
  std::optional<std::string> version;  // the link check's answer after "QV:"
  SystemConfig system;
  std::array<ChannelConfig, kChannelCount> channels;
  friend bool operator==(const GatewayConfig&, const GatewayConfig&) = default;
};

}  // namespace kv::gw
