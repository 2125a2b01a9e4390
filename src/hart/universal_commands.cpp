/*
 * Holds one row per universal command, with its request-data bounds and reply decoder, and the
 * lookups built on those rows. A request is framed only when its data fits the row's bounds. A
 * reply's data goes through the row's decoder, which reads from a DataFields given the reply being
 * filled. Response codes are classed as ok, warning or error and then put into words, with a
 * command's own meaning taking precedence over the shared ones.
 */
#include "hart/universal_commands.h"

#include <algorithm>
#include <array>

#include "hart/data_fields.h"
#include "hart/field_sizes.h"
#include "hart/hart_constants.h"
#include "hart/hart_frames.h"
#include "hart/reply_check.h"
#include "hart/universal_decoders.h"

namespace kv::hart {
namespace {

// Both bounds are 0, so RequestDataFits refuses any request data at all.
constexpr RequestRule kNoData{0, 0, "none"};
// Command 9 names the device variables to read, one byte each, up to eight slots.
constexpr RequestRule kVariableCodes{1, 8, "1 to 8 device variable codes"};
// Command 48 may carry the status bytes the master last read, to be matched.
constexpr RequestRule kStatusToMatch{0, 25, "none, or the status bytes to match"};
// The writes carry the field they write, whole (write_requests.h builds them).
constexpr RequestRule kMessageData{kMessageBytes, kMessageBytes, "the message, 24 bytes"};
// Minimum and maximum are equal, so the three fields must arrive whole, neither short nor padded.
constexpr RequestRule kTagDescriptorDateData{kTagBytes + kDescriptorBytes + kDateBytes,
                                             kTagBytes + kDescriptorBytes + kDateBytes,
                                             "tag, descriptor and date, 21 bytes"};
constexpr RequestRule kFinalAssemblyNumberData{kFinalAssemblyNumberBytes, kFinalAssemblyNumberBytes,
                                               "the final assembly number, 3 bytes"};
constexpr RequestRule kLongTagData{kLongTagBytes, kLongTagBytes, "the long tag, 32 bytes"};
constexpr RequestRule kDampingData{kSingleSize, kSingleSize, "the damping in s, a float"};
// One units byte followed by two single floats.
constexpr RequestRule kRangeData{1 + 2 * kSingleSize, 1 + 2 * kSingleSize,
                                 "units code, upper and lower range value"};
// HART 7 lets the master name the configuration change counter it read.
constexpr RequestRule kCounterToMatch{0, 2, "none, or the configuration change counter"};
constexpr RequestRule kCurrentData{kSingleSize, kSingleSize, "the current in mA, a float"};
constexpr RequestRule kUnitsData{1, 1, "units code"};

// FindUniversalCommand searches these rows in order, and a command absent here can be neither
// framed nor decoded. Rows without a fifth value keep changesInstrument's default, false.
constexpr std::array<UniversalCommand, 22> kCommands{{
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
    {17, "Write message", kMessageData, DecodeMessage, true},
    {18, "Write tag, descriptor, date", kTagDescriptorDateData, DecodeTagDescriptorDate, true},
    {19, "Write final assembly number", kFinalAssemblyNumberData, DecodeFinalAssemblyNumber, true},
    {20, "Read long tag", kNoData, DecodeLongTag},
    {22, "Write long tag", kLongTagData, DecodeLongTag, true},
    {34, "Write primary variable damping value", kDampingData, DecodeDampingValue, true},
    {35, "Write primary variable range values", kRangeData, DecodeRangeValues, true},
    {38, "Reset configuration changed flag", kCounterToMatch, DecodeConfigurationChangeCounter,
     true},
    {40, "Enter/exit fixed current mode", kCurrentData, DecodeFixedCurrent, true},
    {44, "Write primary variable units", kUnitsData, DecodePvUnits, true},
    {48, "Read additional device status", kStatusToMatch, DecodeAdditionalStatus},
}};

// A response code's meaning for one command only; UniversalResponse tries these rows before
// kLaterResponses.
struct CommandResponse {
  std::uint8_t command;
  std::uint8_t code;
  const char* words;
};

// Response codes whose meaning is the command's own. Devices differ in these: the meanings
// that came from the writes' manuals name the code too.
constexpr CommandResponse kCommandResponses[] = {
    {9, 30, "warning: command response truncated"},
    {48, 14, "warning: status bytes mismatch"},
    {34, 8, "warning: set to the nearest possible value (code 8)"},
    {35, 9, "lower range value too high (code 9)"},
    {35, 10, "lower range value too low (code 10)"},
    {35, 11, "upper range value too high (code 11)"},
    {35, 12, "upper range value too low, or on some devices invalid units code (code 12)"},
    {35, 13, "upper and lower range values out of limits (code 13)"},
    {35, 14, "warning: span too small, the device's accuracy may suffer (code 14)"},
    {35, 28, "invalid units code (code 28)"},
    {35, 29, "invalid span (code 29)"},
    {38, 9, "configuration change counter mismatch (code 9)"},
    {40, 11, "in multidrop mode: the current cannot be fixed (code 11)"},
    {44, 12, "invalid units code (code 12)"},
    {44, 28, "invalid units code (code 28)"},
};

// Codes that HART 6 gave one meaning for every command.
struct SharedResponse {
  std::uint8_t code;
  const char* words;
};
// Checked after kCommandResponses, so a command-specific row for the same code would take
// precedence.
constexpr SharedResponse kLaterResponses[] = {
    {33, "delayed response initiated"},
    {34, "delayed response running"},
    {35, "delayed response dead"},
};

// The command was carried out, with a remark; any other code but success refused it.
bool IsWarningCode(std::uint8_t code) {
  // Deciding warnings here keeps the kind separate from the wording. Command 34's code 8 is a
  // warning and command 35's code 9 is an error, whichever table supplies their words.
  return code == 8 || code == 14 || (code >= 24 && code <= 27) || code == 30 || code == 31;
}

}  // namespace

// The span views the static table, so it stays valid and keeps the table's order.
std::span<const UniversalCommand> UniversalCommands() { return kCommands; }

const UniversalCommand* FindUniversalCommand(int number) {
  const auto found =
      std::find_if(kCommands.begin(), kCommands.end(),
                   [number](const UniversalCommand& c) { return c.number == number; });
  // The pointer points into the static table; a number with no row gives nullptr.
  return found != kCommands.end() ? &*found : nullptr;
}

// Bounds are inclusive: for command 9, 0 bytes or 9 bytes are refused and 1 to 8 fit.
bool RequestDataFits(const UniversalCommand& command, std::string_view data) {
  return data.size() >= command.request.minBytes && data.size() <= command.request.maxBytes;
}

std::optional<std::string> UniversalRequestFrame(int n, bool primaryMaster,
                                                 const HartIdentity& identity,
                                                 const UniversalCommand& command,
                                                 std::string_view data) {
  // Checking here means no frame is ever built with data its command cannot take.
  if (!RequestDataFits(command, data)) return std::nullopt;
  return LongCommandFrame(n, primaryMaster, identity, command.number, data);
}

std::optional<UniversalReply> DecodeUniversalReply(int command, std::string_view data,
                                                   char decimalSeparator) {
  const UniversalCommand* row = FindUniversalCommand(command);
  // An unknown command gives none, not a partial reply.
  if (!row) return std::nullopt;
  UniversalReply reply;
  reply.command = row->number;
  // `fields` is given `reply` while the row's decoder reads from it, and Finish is called only
  // after the decoder has returned its values.
  DataFields fields(data, decimalSeparator, reply);
  reply.values = row->decode(fields);
  fields.Finish();
  return reply;
}

// Compares names exactly and returns the first match. The pointer stays usable only while
// `reply`'s fields vector is left unchanged.
const UniversalField* FindField(const UniversalReply& reply, std::string_view name) {
  const auto found = std::find_if(reply.fields.begin(), reply.fields.end(),
                                  [name](const UniversalField& f) { return f.name == name; });
  return found != reply.fields.end() ? &*found : nullptr;
}

ResponseMeaning UniversalResponse(int command, std::uint8_t code) {
  // Code 0 means success for every command and is handled before any table is searched.
  if (code == 0) return {ResponseKind::Ok, ResponseCodeText(code)};
  // A code with the communication-error bit set is always an error, whatever its other bits, and
  // is put into words by ResponseCodeText alone.
  if (code & kCommunicationError) return {ResponseKind::Error, ResponseCodeText(code)};
  const ResponseKind kind = IsWarningCode(code) ? ResponseKind::Warning : ResponseKind::Error;
  // Command 9 with code 30 gives a warning worded "warning: command response truncated". Command 1
  // with code 33 gives an error worded "delayed response initiated". Command 1 with code 30 gives
  // a warning with ResponseCodeText's words.
  for (const CommandResponse& r : kCommandResponses)
    if (r.command == command && r.code == code) return {kind, r.words};
  for (const SharedResponse& r : kLaterResponses)
    if (r.code == code) return {kind, r.words};
  return {kind, ResponseCodeText(code)};
}

std::string UniversalResponseText(int command, std::uint8_t code) {
  return UniversalResponse(command, code).words;
}

// Warnings do not count as refusals, so command 35's code 14 is not an error but its code 9 is.
bool IsErrorResponse(int command, std::uint8_t code) {
  return UniversalResponse(command, code).kind == ResponseKind::Error;
}

}  // namespace kv::hart
