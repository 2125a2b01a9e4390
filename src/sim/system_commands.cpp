/*
 * Answers the gateway's own text commands. HandleSystemCommand first matches the fixed requests:
 * the link check, the system query and the reset. Any other request goes to RunSetCommand with
 * kSetCommands, where each label is paired with a handler for that command's fields. Each handler
 * checks the fields and returns false before writing anything when they do not fit, so a refused
 * command leaves GatewayState as it was. The two reply builders read back what the handlers
 * stored.
 */
#include "sim/system_commands.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "gateway/field_encoding.h"
#include "sim/command_text.h"

namespace kv::sim {
namespace {

bool SetWorkingMode(std::string_view fields, GatewayState& state) {
  const auto mode = DigitsInRange(fields, 0, 1);
  // The field must be exactly one character and read as 0 or 1; only then does the mode change.
  if (fields.size() != 1 || !mode) return false;
  state.system.mode = static_cast<WorkingMode>(*mode);
  return true;
}

bool SetSlaveAddress(std::string_view fields, GatewayState& state) {
  // 0 is the broadcast address and 248 onwards are reserved: no slave can take them.
  const auto address = DigitsInRange(fields, 1, 247);
  // Exactly three characters whose value lies in 1..247, for example "005" for slave 5.
  if (fields.size() != 3 || !address) return false;
  state.system.slaveAddress = *address;
  return true;
}

bool SetPollingInterval(std::string_view fields, GatewayState& state) {
  const auto interval = DigitsInRange(fields, 0, 999);
  // Exactly three characters, so intervals run from "000" to "999".
  if (fields.size() != 3 || !interval) return false;
  state.system.pollingInterval = *interval;
  return true;
}

bool SetRs485(std::string_view fields, GatewayState& state) {
  // Two one-digit fields: the baud index 0..6, then the parity index 0..2. For example, "31" sets
  // baud index 3 and parity index 1. Both are checked before either is stored, so a bad parity
  // also leaves the baud unchanged.
  if (fields.size() != 2) return false;
  const auto baud = DigitsInRange(fields.substr(0, 1), 0, 6);
  const auto parity = DigitsInRange(fields.substr(1, 1), 0, 2);
  if (!baud || !parity) return false;
  state.system.baudIndex = *baud;
  state.system.parityIndex = *parity;
  return true;
}

// Service switches behind the two hidden labels: acknowledged, nothing to simulate.
bool HotSpot(std::string_view fields, GatewayState&) { return fields == "00" || fields == "01"; }

// "<serial, 8 or more digits>,<inspector, 3 or more digits>"
bool StoreBoardIdentity(std::string_view fields, GatewayState& state) {
  // The split is at the first comma. For example, "12345678,007" gives serial 12345678 and
  // inspector 7. The minimum lengths count characters, so leading zeros help meet them.
  const auto comma = fields.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view serial = fields.substr(0, comma);
  const std::string_view inspector = fields.substr(comma + 1);
  if (serial.size() < 8 || inspector.size() < 3) return false;
  // The upper bound keeps both values within int, which LinkCheckReply prints them as.
  const auto serialValue = DigitsInRange(serial, 0, std::numeric_limits<std::int32_t>::max());
  const auto inspectorValue = DigitsInRange(inspector, 0, std::numeric_limits<std::int32_t>::max());
  if (!serialValue || !inspectorValue) return false;
  state.board.serialNumber = *serialValue;
  state.board.inspector = *inspectorValue;
  return true;
}

// Each entry pairs a set command's label with the handler that checks and stores the fields after
// it.
constexpr SetCommand kSetCommands[] = {
    {kWorkingModeSet, SetWorkingMode},
    {"QQS#ADR:", SetSlaveAddress},
    {"QQS#JTM:", SetPollingInterval},
    {"QQS#BA1:", SetRs485},
    {"QQS#YB:", HotSpot},
    {"VLTRAX#PCBSN:", StoreBoardIdentity},
};

}  // namespace

std::string LinkCheckReply(const GatewayState& state) {
  // %08d and %03d pad to at least 8 and 3 digits: serial 12345678 with inspector 7 gives
  // "#PCBSN:12345678,007#". Two 10-digit values still fit the 48 bytes.
  char board[48];
  std::snprintf(board, sizeof board, "#PCBSN:%08d,%03d#",
                static_cast<int>(state.board.serialNumber),
                static_cast<int>(state.board.inspector));
  return "QV:" + std::string(kFirmwareVersion) + board;
}

std::string SystemQueryReply(const SystemSettings& system) {
  // The records come in a fixed order: baud and parity indexes, working mode, slave address,
  // polling interval, each opened by '#' and the whole closed by '#'.
  std::string reply = "QX#BA1:";
  reply += gw::IndexChar(system.baudIndex);
  reply += gw::IndexChar(system.parityIndex);
  reply += "#MD:";
  reply += gw::IndexChar(static_cast<int>(system.mode));
  reply += "#ADR:" + gw::ThreeDigitNumber(system.slaveAddress);
  reply += "#JTM:" + gw::ThreeDigitNumber(system.pollingInterval);
  reply += "#";
  return reply;
}

// The exact requests are tested before the set table, so they never reach a set handler. Whatever
// RunSetCommand returns, an empty result included, is passed on unchanged.
std::optional<std::string> HandleSystemCommand(std::string_view request, GatewayState& state) {
  if (request == "PPPPPP#VAR#") return LinkCheckReply(state);
  if (request == "QQQ#QX#") return SystemQueryReply(state.system);
  if (request == "QQS#RESET#") {
    ResetSettings(state);
    return Answer(true);
  }
  return RunSetCommand(kSetCommands, request, state);
}

}  // namespace kv::sim
