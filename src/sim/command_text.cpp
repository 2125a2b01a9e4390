/*
 * Shared set-command parsing. RunSetCommand picks the first table entry whose prefix opens the
 * request. FieldsOf strips that prefix and the closing '#', and the entry's apply checks and
 * stores the fields, using DigitsInRange for numeric ones.
 */
#include "sim/command_text.h"

#include <cstdint>

namespace kv::sim {

std::string Answer(bool accepted) { return std::string(accepted ? kOkReply : kErrorReply); }

std::optional<std::string> RunSetCommand(std::span<const SetCommand> commands,
                                         std::string_view request, GatewayState& state) {
  for (const SetCommand& command : commands) {
    if (!request.starts_with(command.prefix)) continue;
    const auto fields = FieldsOf(request, command.prefix);
    // A request that opens with the prefix but lacks the closing '#' still ends the search, and it
    // is answered ERR rather than left empty.
    return Answer(fields && command.apply(*fields, state));
  }
  return std::nullopt;
}

std::optional<std::string_view> FieldsOf(std::string_view request, std::string_view prefix) {
  if (!request.starts_with(prefix) || request.size() < prefix.size() + 1 ||
      !request.ends_with('#')) {
    return std::nullopt;
  }
  return request.substr(prefix.size(), request.size() - prefix.size() - 1);
}

std::optional<int> DigitsInRange(std::string_view text, int lo, int hi) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > hi) return std::nullopt;  // also keeps long texts from overflowing
  }
  // For example, "007" with lo 1 and hi 10 gives 7, and "0" with lo 1 gives empty.
  if (value < lo) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace kv::sim
