// Everything the simulated gateway remembers: its system settings, the settings of its eight
// HART channels, the board identity and the channel that transparent mode passes through.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "gateway/setting_lists.h"

namespace kv::sim {

constexpr int kChannelCount = gw::kChannelCount;

enum class WorkingMode { Transparent = 0, ModbusRtu = 1 };

struct SystemSettings {
  int baudIndex = 3;    // 0 "1200" .. 6 "57600"
  int parityIndex = 0;  // 0 None, 1 Odd, 2 Even
  WorkingMode mode = WorkingMode::Transparent;
  int slaveAddress = 1;      // 1..247
  int pollingInterval = 50;  // units of 10 ms, 0..999
};

// One row of the custom reply parsing: which custom command, where in its reply, how long.
struct ParsingRow {
  int command = 0;       // 0 not analysed, 1 command 1, 2 command 2
  int startAddress = 0;  // 0..99
  int length = 0;        // 0: 4 bytes, 1: 8 bytes
};

struct CustomCommand {
  bool enabled = false;
  std::string bytes;  // raw HART bytes, at most kMaxCustomCommandBytes
};
constexpr std::size_t kMaxCustomCommandBytes = gw::kMaxCommandBytes;

// Data formats of the published values.
enum DataFormat {
  kFloatHighWordFirst = 0,
  kFloatLowWordFirst = 1,
  kUint32HighWordFirst = 2,
  kUint32LowWordFirst = 3
};

struct ChannelSettings {
  bool enabled = true;
  int readMode = 1;          // 0 "Second", 1 "first"
  int instrumentType = 1;    // 0..13, 0 is the custom meter
  int preambleLength = 5;    // 4..9
  int bufferClearTime = 10;  // seconds, 0..999
  // Current, then variables 1-4. The current is always a float (formats 0 and 1).
  std::array<int, 5> formats{};
  std::array<double, 4> coefficients{1.0, 1.0, 1.0, 1.0};
  int addressBits = 8;  // 3..9
  std::array<ParsingRow, 4> rows{};
  std::array<CustomCommand, 2> commands{};
};

struct BoardIdentity {
  std::int32_t serialNumber = 0;  // PCBSN
  std::int32_t inspector = 1;
};

struct GatewayState {
  SystemSettings system;
  std::array<ChannelSettings, kChannelCount> channels{};
  int transparentChannel = 0;  // 0-based; chosen with "QQS#HCS:n#"
  BoardIdentity board;         // factory data: survives a parameter reset
};

// The channel that leaves the factory as a custom meter, so that a new gateway's channel replies
// show every record a reply can hold.
constexpr int kCustomMeterChannel = kChannelCount - 1;

// The settings a new gateway leaves the factory with.
GatewayState FactoryDefaults();

// Restores every setting to its factory value; the board identity stays.
void ResetSettings(GatewayState& state);

}  // namespace kv::sim
