#include "sim/command_language.h"

#include "sim/channel_commands.h"
#include "sim/command_text.h"
#include "sim/system_commands.h"

namespace kv::sim {

bool IsCommandText(std::string_view request) {
  for (std::string_view family : {"QQS#", "QQQ#", "PPPPPP#", "VLTRAX#"}) {
    if (request.starts_with(family)) return true;
  }
  return false;
}

std::string HandleCommandText(std::string_view request, GatewayState& state) {
  if (auto reply = HandleSystemCommand(request, state)) return *reply;
  if (auto reply = HandleChannelCommand(request, state)) return *reply;
  return std::string(kErrorReply);
}

}  // namespace kv::sim
