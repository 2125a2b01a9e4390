/*
 * Turns a GatewayConfig into the ordered list of set frames, channel by channel and then the
 * system. Planner gathers the settings each frame needs through a Needs chain; Add builds the
 * frame's bytes only when none of them is unknown, and otherwise records a skipped frame with the
 * missing paths. Frames and skips are pushed into one ApplyPlan in walk order, which is the send
 * order. Describe turns a step or a skipped frame into words, and IsRefusal reads a gateway's
 * answer.
 */
#include "gateway/config_frames.h"

#include <array>
#include <cstddef>

#include "gateway/channel_frames.h"
#include "gateway/config_layout.h"
#include "gateway/setting_words.h"
#include "gateway/system_frames.h"

namespace kv::gw {
namespace {

// The settings one frame needs that the value leaves unknown.
class Needs {
 public:
  // Records the path only when the setting is empty and returns the same object, so a frame's
  // needs can be listed as one chain.
  template <class T>
  Needs& Of(const std::optional<T>& setting, std::string path) {
    if (!setting) unknown.push_back(std::move(path));
    return *this;
  }
  std::vector<std::string> unknown;
};

class Planner {
 public:
  // Builds the frame when nothing it needs is unknown, else reports it skipped.
  template <class Build>
  void Add(SetStep step, std::optional<int> channel, Needs needs, Build build) {
    // build() runs only on this branch, so the builders may dereference every setting they listed
    // without checking it.
    if (needs.unknown.empty()) {
      plan.frames.push_back({step, channel, build()});
    } else {
      plan.skipped.push_back({step, channel, std::move(needs.unknown)});
    }
  }

  void Channel(int i, const ChannelConfig& c) {
    const std::size_t at = static_cast<std::size_t>(i);
    const auto path = [at](std::string_view setting) { return ChannelPath(at, setting); };
    Add(SetStep::BasicSettings, i,
        Needs()
            .Of(c.enable, path(key::kEnable))
            .Of(c.readMode, path(key::kReadMode))
            .Of(c.instrumentType, path(key::kInstrumentType))
            .Of(c.preambleLength, path(key::kPreambleLength))
            .Of(c.bufferClearTime, path(key::kBufferClearTime)),
        [&] {
          // Enable goes as 1 or 0 and the preamble length as its index in the list, the length
          // minus kFirstPreambleLength.
          return BasicSettingsFrame({.channel = i,
                                     .enable = *c.enable ? 1 : 0,
                                     .readMode = *c.readMode,
                                     .instrumentType = *c.instrumentType,
                                     .preamble = *c.preambleLength - kFirstPreambleLength,
                                     .bufferClearTime = *c.bufferClearTime});
        });

    Needs formats;
    // All five formats belong to one frame: a single unknown one skips the whole frame.
    for (std::size_t f = 0; f < c.dataFormats.size(); ++f) {
      formats.Of(c.dataFormats[f], path(key::kDataFormats) + "." + std::string(key::kFormatOf[f]));
    }
    Add(SetStep::DataFormats, i, formats, [&] {
      std::array<Selection, 5> indexes;
      for (std::size_t f = 0; f < indexes.size(); ++f) indexes[f] = *c.dataFormats[f];
      return DataFormatsFrame(i, indexes);
    });

    Needs coefficients;
    for (std::size_t k = 0; k < c.coefficients.size(); ++k) {
      coefficients.Of(c.coefficients[k],
                      path(key::kCoefficients) + "." + std::string(key::kVariable[k]));
    }
    Add(SetStep::Coefficients, i, coefficients, [&] {
      return CoefficientsFrame(
          i, {*c.coefficients[0], *c.coefficients[1], *c.coefficients[2], *c.coefficients[3]});
    });

    // Called last so the custom meter's frames follow the channel's basic settings, data formats
    // and coefficients.
    CustomMeter(i, c);
  }

  void CustomMeter(int i, const ChannelConfig& c) {
    const CustomMeterConfig& m = c.customMeter;
    // A type known to be another writes nothing and reports nothing for the custom meter.
    if (c.instrumentType && *c.instrumentType != kCustomMeter) return;  // none of it applies
    const std::size_t at = static_cast<std::size_t>(i);
    const std::string custom = ChannelPath(at, key::kCustomMeter) + ".";
    // With the instrument type unknown, a custom meter's settings are written only once it is
    // known to be one; when the value holds none of them there is nothing to report.
    if (!c.instrumentType) {
      // Equal to the default value means every custom meter setting is empty.
      if (m == CustomMeterConfig{}) return;
      const std::string type = ChannelPath(at, key::kInstrumentType);
      // Each of the three frames is skipped naming only the instrument type, not the settings the
      // frame itself would need.
      for (SetStep step : {SetStep::ParsingFormat, SetStep::ReadCommand1, SetStep::ReadCommand2}) {
        plan.skipped.push_back({step, i, {type}});
      }
      return;
    }

    Needs parsing;
    // The parsing frame needs the address bits and all three fields of each of the four rows.
    parsing.Of(m.addressBits, custom + std::string(key::kAddressBits));
    for (std::size_t r = 0; r < m.parsing.size(); ++r) {
      const std::string row =
          custom + std::string(key::kParsing) + "." + std::string(key::kVariable[r]) + ".";
      parsing.Of(m.parsing[r].command, row + std::string(key::kCommand))
          .Of(m.parsing[r].startAddress, row + std::string(key::kStartAddress))
          .Of(m.parsing[r].dataLength, row + std::string(key::kDataLength));
    }
    Add(SetStep::ParsingFormat, i, parsing, [&] {
      std::array<ParsingRow, 4> rows;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r] = {*m.parsing[r].command, *m.parsing[r].startAddress, *m.parsing[r].dataLength};
      }
      // Address bits are sent as an index, the value minus kFirstAddressBits, as the preamble
      // length is.
      return ParsingFormatFrame(i, *m.addressBits - kFirstAddressBits, rows);
    });

    constexpr std::array<SetStep, 2> kSteps = {SetStep::ReadCommand1, SetStep::ReadCommand2};
    for (std::size_t n = 0; n < m.readCommands.size(); ++n) {
      const ReadCommandConfig& command = m.readCommands[n];
      const std::string p = custom + std::string(key::kReadCommand[n]) + ".";
      Add(kSteps[n], i,
          Needs()
              .Of(command.enable, p + std::string(key::kEnable))
              .Of(command.bytes, p + std::string(key::kBytes)),
          [&] {
            // The command number in the frame counts from 1: readCommands[0] is command 1.
            return CustomCommandFrame(i, static_cast<int>(n) + 1, *command.enable ? 1 : 0,
                                      *command.bytes);
          });
    }
  }

  void System(const SystemConfig& s, Rs485 rs485) {
    Add(SetStep::WorkingMode, {}, Needs().Of(s.workingMode, SystemPath(key::kWorkingMode)),
        [&] { return WorkingModeFrame(*s.workingMode); });
    Add(SetStep::SlaveAddress, {}, Needs().Of(s.slaveAddress, SystemPath(key::kSlaveAddress)),
        [&] { return SlaveAddressFrame(*s.slaveAddress); });
    Add(SetStep::PollingInterval, {},
        Needs().Of(s.pollingInterval, SystemPath(key::kPollingInterval)),
        [&] { return PollingIntervalFrame(*s.pollingInterval); });
    // With Rs485::Leave neither a frame nor a skip is recorded for the baud rate and parity.
    if (rs485 == Rs485::Write) {
      Add(SetStep::Rs485, {},
          Needs()
              .Of(s.rs485BaudRate, SystemPath(key::kRs485BaudRate))
              .Of(s.rs485Parity, SystemPath(key::kRs485Parity)),
          [&] { return Rs485Frame(*s.rs485BaudRate, *s.rs485Parity); });
    }
  }

  ApplyPlan plan;
};

// Every enumerator has a case; the empty text is only reached by a value outside them.
std::string_view StepName(SetStep step) {
  switch (step) {
    case SetStep::BasicSettings: return "basic settings";
    case SetStep::DataFormats: return "data formats";
    case SetStep::Coefficients: return "coefficients";
    case SetStep::ParsingFormat: return "custom data parsing format";
    case SetStep::ReadCommand1: return "read meter command 1";
    case SetStep::ReadCommand2: return "read meter command 2";
    case SetStep::WorkingMode: return "working mode";
    case SetStep::SlaveAddress: return "slave address";
    case SetStep::PollingInterval: return "polling interval";
    case SetStep::Rs485: return "RS485 baud rate and parity";
  }
  return "";
}

}  // namespace

ApplyPlan PlanApply(const GatewayConfig& config, Rs485 rs485) {
  Planner planner;
  for (std::size_t c = 0; c < config.channels.size(); ++c) {
    // Channels go in index order, so all channel frames precede the system's.
    planner.Channel(static_cast<int>(c), config.channels[c]);
  }
  planner.System(config.system, rs485);
  return std::move(planner.plan);
}

std::string Describe(SetStep step, std::optional<int> channel) {
  // A channel step is named by the channel's words, a system step by the key "system".
  const std::string where =
      channel ? ChannelWords(static_cast<std::size_t>(*channel)) : std::string(key::kSystem);
  return where + " " + std::string(StepName(step));
}

std::string Describe(const SkippedFrame& skipped) {
  std::string text = Describe(skipped.step, skipped.channel) + " not written: ";
  // The frame names its channel; a setting of that channel needs no second mention of it.
  const std::string own =
      skipped.channel ? ChannelWords(static_cast<std::size_t>(*skipped.channel)) + ", " : "";
  for (std::size_t i = 0; i < skipped.unknown.size(); ++i) {
    if (i > 0) text += ", ";
    const std::string words = PathWords(skipped.unknown[i]);
    text += !own.empty() && words.starts_with(own) ? words.substr(own.size()) : words;
  }
  // One unknown setting reads "is unknown", more read "are unknown".
  return text + (skipped.unknown.size() == 1 ? " is unknown" : " are unknown");
}

// Any occurrence of "ERR", anywhere in the answer, counts as a refusal.
bool IsRefusal(std::string_view answer) { return answer.find("ERR") != std::string_view::npos; }

}  // namespace kv::gw
