// Differences between two configurations of a gateway (a file against the gateway, or two files),
// and what a configuration leaves unknown.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/gateway_config.h"

namespace kv::gw {

struct Difference {
  std::string path;  // "channels[3].dataFormats.variable2"
  // The values in words, as the file writes them ("\"Odd\"", 19200, true); empty: unknown.
  std::optional<std::string> left, right;
  std::string text;  // one line: the path and both values, each side under its name
};

// The difference at `path` with its text: "Meter Polling Interval (x10 ms): file 20, gateway 50".
Difference DifferenceAt(std::string path, std::optional<std::string> left,
                        std::optional<std::string> right, std::string_view leftName,
                        std::string_view rightName);

// One entry per setting that differs, in file order. Both unknown counts as equal; unknown on one
// side only is a difference, since nothing then shows that the sides agree. Coefficients compare
// as numbers when both are numbers ("2.5" equals "2.500"), as text otherwise. The gateway's
// version is not a setting and is not compared.
std::vector<Difference> CompareConfigs(const GatewayConfig& left, const GatewayConfig& right,
                                       std::string_view leftName = "left",
                                       std::string_view rightName = "right");

// The paths of the settings a value leaves unknown, in file order. The custom meter's settings of
// a channel whose instrument type is known to be another are left out: they do not apply.
std::vector<std::string> UnknownSettings(const GatewayConfig& config);

}  // namespace kv::gw
