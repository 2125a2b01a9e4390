// Small helpers shared by the handlers of the gateway's command language.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/gateway_state.h"

namespace kv::sim {

// Answers of the set commands.
inline constexpr std::string_view kOkReply = "OK";
inline constexpr std::string_view kErrorReply = "ERR";

std::string Answer(bool accepted);

// A set command "<prefix><fields>#": `apply` checks the fields and, when they are sound, stores
// them.
struct SetCommand {
  std::string_view prefix;
  bool (*apply)(std::string_view fields, GatewayState& state);
};

// The answer of the first command whose prefix opens the request; empty when none does.
std::optional<std::string> RunSetCommand(std::span<const SetCommand> commands,
                                         std::string_view request, GatewayState& state);

// The fields of a set command "<prefix><fields>#": what stands between the prefix and the
// closing "#". Empty when the request does not have that form.
std::optional<std::string_view> FieldsOf(std::string_view request, std::string_view prefix);

// The value of a text made only of decimal digits (leading zeros allowed) when it lies in lo..hi.
std::optional<int> DigitsInRange(std::string_view text, int lo, int hi);

}  // namespace kv::sim
