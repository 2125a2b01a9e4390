#include "hart/universal_commands.h"

#include <algorithm>
#include <array>

#include "hart/data_fields.h"
#include "hart/hart_constants.h"
#include "hart/hart_frames.h"
#include "hart/reply_check.h"
#include "hart/universal_decoders.h"

namespace kv::hart {
namespace {

constexpr RequestRule kNoData{0, 0, "none"};
// Command 9 names the device variables to read, one byte each, up to eight slots.
constexpr RequestRule kVariableCodes{1, 8, "1 to 8 device variable codes"};
// Command 48 may carry the status bytes the master last read, to be matched.
constexpr RequestRule kStatusToMatch{0, 25, "none, or the status bytes to match"};

constexpr std::array<UniversalCommand, 13> kCommands{{
    {1, "Read primary variable", kNoData, DecodePrimaryVariable},
    {2, "Read loop current and percent of range", kNoData, DecodeLoopCurrentAndPercent},
    {3, "Read dynamic variables and loop current", kNoData, DecodeDynamicVariables},
    {7, "Read loop configuration", kNoData, DecodeLoopConfiguration},
    {8, "Read dynamic variable classifications", kNoData, DecodeVariableClassifications},
    {9, "Read device variables with status", kVariableCodes, DecodeDeviceVariables},
    {12, "Read message", kNoData, DecodeMessage},
    {13, "Read tag, descriptor, date", kNoData, DecodeTagDescriptorDate},
    {14, "Read primary variable transducer information", kNoData, DecodeTransducerInformation},
    {15, "Read device information", kNoData, DecodeDeviceInformation},
    {16, "Read final assembly number", kNoData, DecodeFinalAssemblyNumber},
    {20, "Read long tag", kNoData, DecodeLongTag},
    {48, "Read additional device status", kStatusToMatch, DecodeAdditionalStatus},
}};

struct CommandResponse {
  std::uint8_t command;
  std::uint8_t code;
  const char* words;
};

// Response codes whose meaning is the command's own.
constexpr CommandResponse kCommandResponses[] = {
    {9, 30, "warning: command response truncated"},
    {48, 14, "warning: status bytes mismatch"},
};

}  // namespace

std::span<const UniversalCommand> UniversalCommands() { return kCommands; }

const UniversalCommand* FindUniversalCommand(int number) {
  const auto found =
      std::find_if(kCommands.begin(), kCommands.end(),
                   [number](const UniversalCommand& c) { return c.number == number; });
  return found != kCommands.end() ? &*found : nullptr;
}

bool RequestDataFits(const UniversalCommand& command, std::string_view data) {
  return data.size() >= command.request.minBytes && data.size() <= command.request.maxBytes;
}

std::optional<std::string> UniversalRequestFrame(int n, bool primaryMaster,
                                                 const HartIdentity& identity,
                                                 const UniversalCommand& command,
                                                 std::string_view data) {
  if (!RequestDataFits(command, data)) return std::nullopt;
  return LongCommandFrame(n, primaryMaster, identity, command.number, data);
}

std::optional<UniversalReply> DecodeUniversalReply(int command, std::string_view data,
                                                   char decimalSeparator) {
  const UniversalCommand* row = FindUniversalCommand(command);
  if (!row) return std::nullopt;
  UniversalReply reply;
  reply.command = row->number;
  DataFields fields(data, decimalSeparator, reply);
  reply.values = row->decode(fields);
  fields.Finish();
  return reply;
}

const UniversalField* FindField(const UniversalReply& reply, std::string_view name) {
  const auto found = std::find_if(reply.fields.begin(), reply.fields.end(),
                                  [name](const UniversalField& f) { return f.name == name; });
  return found != reply.fields.end() ? &*found : nullptr;
}

std::string UniversalResponseText(int command, std::uint8_t code) {
  for (const CommandResponse& r : kCommandResponses)
    if (r.command == command && r.code == code) return r.words;
  return ResponseCodeText(code);
}

bool IsErrorResponse(int command, std::uint8_t code) {
  if (code == 0) return false;
  if (code & kCommunicationError) return true;
  return !UniversalResponseText(command, code).starts_with("warning");
}

}  // namespace kv::hart
