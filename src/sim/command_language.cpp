/*
 * Recognises command texts by the family their request opens with, and answers them through the
 * system handler, then the channel handler, with the error text when neither claims the request.
 */
#include "sim/command_language.h"

#include "sim/channel_commands.h"
#include "sim/command_text.h"
#include "sim/system_commands.h"

namespace kv::sim {

namespace {

constexpr std::string_view kSetFamily = "QQS#";

}  // namespace

bool IsCommandText(std::string_view request) {
  for (std::string_view family : {kSetFamily, std::string_view("QQQ#"), std::string_view("PPPPPP#"),
                                  std::string_view("VLTRAX#")}) {
    if (request.starts_with(family)) return true;
  }
  return false;
}

bool IsSetCommand(std::string_view request) { return request.starts_with(kSetFamily); }

std::string HandleCommandText(std::string_view request, GatewayState& state) {
  if (auto reply = HandleSystemCommand(request, state)) return *reply;
  // The system handler goes first, so a request that both handlers would claim gets the system
  // answer.
  if (auto reply = HandleChannelCommand(request, state)) return *reply;
  return std::string(kErrorReply);
}

}  // namespace kv::sim
