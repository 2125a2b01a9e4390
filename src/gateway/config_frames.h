// The set frames that write a GatewayConfig into a gateway: the same bytes the window's "Set"
// buttons send for the same values.
//
// Order: per channel its basic settings, data formats and coefficients, and for a custom meter
// its parsing format and both read commands; then the working mode, the slave address and the
// polling interval. The RS485 baud rate and parity come last and only when asked for, since
// they cut a serial link to the gateway. Every setting the value holds is written, not only
// those that differ from the gateway's. A frame that needs a setting the value leaves unknown is
// not built: it is reported as skipped, naming what it lacks.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/gateway_config.h"

namespace kv::gw {

enum class SetStep {
  BasicSettings,    // "QQS#HART"
  DataFormats,      // "QQS#DFOT"
  Coefficients,     // "QQS#XISH"
  ParsingFormat,    // "QQS#MDBS", custom meter only
  ReadCommand1,     // "QQS#CAMD" .. "1", custom meter only
  ReadCommand2,     // "QQS#CAMD" .. "2", custom meter only
  WorkingMode,      // "QQS#MD:"
  SlaveAddress,     // "QQS#ADR:"
  PollingInterval,  // "QQS#JTM:"
  Rs485,            // "QQS#BA1:": cuts a serial link
};

struct SetFrame {
  SetStep step;
  std::optional<int> channel;  // 0-based; empty for the system's steps
  std::string bytes;
};

struct SkippedFrame {
  SetStep step;
  std::optional<int> channel;
  std::vector<std::string> unknown;  // paths of the settings the frame needs and the value lacks
};

struct ApplyPlan {
  std::vector<SetFrame> frames;  // in the order to send
  std::vector<SkippedFrame> skipped;
};

enum class Rs485 { Leave, Write };

ApplyPlan PlanApply(const GatewayConfig& config, Rs485 rs485 = Rs485::Leave);

// "channels[2] basic settings", "system RS485 baud rate and parity"
std::string Describe(SetStep step, std::optional<int> channel);
// "channels[2] data formats not written: channels[2].dataFormats.variable3 is unknown"
std::string Describe(const SkippedFrame& skipped);

// Whether the gateway refused a set command: its answer holds "ERR".
bool IsRefusal(std::string_view answer);

}  // namespace kv::gw
