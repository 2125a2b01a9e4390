// The layout of a GatewayConfig: every setting with its name, its place among the others and the
// values it takes, in one walk. The file, the comparison and the reports all follow this walk,
// so a setting is named and bounded here only.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/gateway_config.h"

namespace kv::gw {

// Names of the settings as they stand in the file and in setting paths.
namespace key {
inline constexpr std::string_view kSystem = "system";
inline constexpr std::string_view kWorkingMode = "workingMode";
inline constexpr std::string_view kSlaveAddress = "slaveAddress";
inline constexpr std::string_view kPollingInterval = "pollingInterval";
inline constexpr std::string_view kRs485BaudRate = "rs485BaudRate";
inline constexpr std::string_view kRs485Parity = "rs485Parity";
inline constexpr std::string_view kChannels = "channels";
inline constexpr std::string_view kEnable = "enable";
inline constexpr std::string_view kReadMode = "readMode";
inline constexpr std::string_view kInstrumentType = "instrumentType";
inline constexpr std::string_view kPreambleLength = "preambleLength";
inline constexpr std::string_view kBufferClearTime = "bufferClearTime";
inline constexpr std::string_view kDataFormats = "dataFormats";
inline constexpr std::array<std::string_view, 5> kFormatOf = {"current", "variable1", "variable2",
                                                              "variable3", "variable4"};
inline constexpr std::string_view kCoefficients = "coefficients";
inline constexpr std::array<std::string_view, 4> kVariable = {"variable1", "variable2", "variable3",
                                                              "variable4"};
inline constexpr std::string_view kCustomMeter = "customMeter";
inline constexpr std::string_view kAddressBits = "addressBits";
inline constexpr std::string_view kParsing = "parsing";
inline constexpr std::string_view kCommand = "command";
inline constexpr std::string_view kStartAddress = "startAddress";
inline constexpr std::string_view kDataLength = "dataLength";
inline constexpr std::array<std::string_view, 2> kReadCommand = {"readCommand1", "readCommand2"};
inline constexpr std::string_view kBytes = "bytes";
// A channel's "instrument" section: the HART instrument's own settings, beside the gateway's
// (jobs/instrument_settings.h walks them).
inline constexpr std::string_view kInstrument = "instrument";
inline constexpr std::string_view kTag = "tag";
inline constexpr std::string_view kDescriptor = "descriptor";
inline constexpr std::string_view kMessage = "message";
inline constexpr std::string_view kLongTag = "longTag";
inline constexpr std::string_view kFinalAssembly = "finalAssembly";
inline constexpr std::string_view kUnits = "units";
inline constexpr std::string_view kRange = "range";
inline constexpr std::string_view kDamping = "damping";
}  // namespace key

// "system.slaveAddress", "channels[3]", "channels[3].dataFormats.variable2"
std::string SystemPath(std::string_view setting);
std::string ChannelPath(std::size_t channel);
std::string ChannelPath(std::size_t channel, std::string_view setting);

// The path of the place a walk has reached, kept by the visitors.
class SettingPath {
 public:
  void Enter(std::string_view key);  // a named setting or group below the current place
  void Enter(std::size_t index);     // an entry of a list
  void Leave();
  // The path of `key` below the current place.
  std::string Of(std::string_view key) const;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::size_t> marks_;
};

// The part of a visitor that keeps where the walk is, for visitors that act on the settings alone:
// they derive from it and add the setting methods below.
class SettingWalk {
 public:
  template <class F>
  void Group(std::string_view key, bool, F inside) {
    path_.Enter(key);
    inside();
    path_.Leave();
  }
  template <class F>
  void List(std::string_view key, std::size_t count, F each) {
    path_.Enter(key);
    for (std::size_t i = 0; i < count; ++i) {
      path_.Enter(i);
      entry_ = static_cast<int>(i);
      each(i);
      path_.Leave();
    }
    entry_ = -1;
    path_.Leave();
  }

 protected:
  // The path of `key` below the place the walk has reached.
  std::string PathOf(std::string_view key) const { return path_.Of(key); }
  // The entry of the list the walk is in (the channel), -1 outside it.
  int Entry() const { return entry_; }

 private:
  SettingPath path_;
  int entry_ = -1;
};

// Walks every setting of `config` (a GatewayConfig, const or not) in file order. The visitor has:
//   void Group(std::string_view key, bool nullable, F inside)   settings under one name; a
//        nullable group may stand as a whole for "all unknown"; inside() walks its settings
//   void List(std::string_view key, std::size_t count, F each)  each(i) walks entry i
//   void Choice(std::string_view key, Field<int>& index, std::span<const std::string_view> names)
//   void Rate(std::string_view key, Field<int>& index, std::span<const int> rates)
//   void Number(std::string_view key, Field<int>& value, int min, int max)
//   void Switch(std::string_view key, Field<bool>& on)
//   void Coefficient(std::string_view key, Field<std::string>& text)       see CoefficientValue
//   void Bytes(std::string_view key, Field<std::string>& bytes)  at most kMaxCommandBytes
// where Field<T> is std::optional<T>, const when the config is.
template <class Config, class Visitor>
void VisitSettings(Config& config, Visitor& v) {
  auto& s = config.system;
  v.Group(key::kSystem, false, [&] {
    v.Choice(key::kWorkingMode, s.workingMode, kWorkingModeNames);
    v.Number(key::kSlaveAddress, s.slaveAddress, kMinSlaveAddress, kMaxSlaveAddress);
    v.Number(key::kPollingInterval, s.pollingInterval, 0, kMaxThreeDigits);
    v.Rate(key::kRs485BaudRate, s.rs485BaudRate, kRs485BaudRates);
    v.Choice(key::kRs485Parity, s.rs485Parity, kParityNames);
  });
  v.List(key::kChannels, config.channels.size(), [&](std::size_t i) {
    auto& c = config.channels[i];
    v.Switch(key::kEnable, c.enable);
    v.Choice(key::kReadMode, c.readMode, kReadModeNames);
    v.Choice(key::kInstrumentType, c.instrumentType, kInstrumentTypeNames);
    v.Number(key::kPreambleLength, c.preambleLength, kFirstPreambleLength, kLastPreambleLength);
    v.Number(key::kBufferClearTime, c.bufferClearTime, 0, kMaxThreeDigits);
    v.Group(key::kDataFormats, false, [&] {
      for (std::size_t f = 0; f < c.dataFormats.size(); ++f) {
        v.Choice(key::kFormatOf[f], c.dataFormats[f], FormatNamesOf(f));
      }
    });
    v.Group(key::kCoefficients, false, [&] {
      for (std::size_t k = 0; k < c.coefficients.size(); ++k) {
        v.Coefficient(key::kVariable[k], c.coefficients[k]);
      }
    });
    auto& m = c.customMeter;
    v.Group(key::kCustomMeter, true, [&] {
      v.Number(key::kAddressBits, m.addressBits, kFirstAddressBits, kLastAddressBits);
      v.Group(key::kParsing, false, [&] {
        for (std::size_t r = 0; r < m.parsing.size(); ++r) {
          v.Group(key::kVariable[r], false, [&] {
            v.Choice(key::kCommand, m.parsing[r].command, kParsingCommandNames);
            v.Number(key::kStartAddress, m.parsing[r].startAddress, 0, kMaxStartAddress);
            v.Choice(key::kDataLength, m.parsing[r].dataLength, kDataLengthNames);
          });
        }
      });
      for (std::size_t n = 0; n < m.readCommands.size(); ++n) {
        v.Group(key::kReadCommand[n], false, [&] {
          v.Switch(key::kEnable, m.readCommands[n].enable);
          v.Bytes(key::kBytes, m.readCommands[n].bytes);
        });
      }
    });
  });
}

}  // namespace kv::gw
