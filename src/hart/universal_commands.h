// The universal commands this tool reads, and those that change an instrument (17, 18, 19, 22,
// 34, 35, 38, 40, 44: write_requests.h builds their data), one row each: number, name, the
// request data it takes, and the decoder of its reply's data. A decoded reply gives named
// fields for display and the typed values of universal_values.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hart/hart_identity.h"
#include "hart/universal_values.h"

namespace kv::hart {

class DataFields;

struct UniversalField {
  std::string name;   // "Upper range value"
  std::string value;  // "100", "square root", "PT-101"
  std::string unit;   // "bar (unit 7)", "mA", "s"; empty where the value has none
};

struct UniversalReply {
  std::uint8_t command = 0;
  std::vector<UniversalField> fields;  // those whose bytes arrived, in reply order
  std::vector<std::string> missing;    // the fields the data stopped short of, in reply order
  std::size_t extraBytes = 0;          // data after the last field the command has
  UniversalValues values;
};

// The field of that name, or none. A reply names each field once, so a value's text is found
// by its field's name (universal_values.h names them where a reader needs that), never by its
// place among the fields, which a field more or less would shift.
const UniversalField* FindField(const UniversalReply& reply, std::string_view name);

struct RequestRule {
  std::size_t minBytes = 0;
  std::size_t maxBytes = 0;
  const char* words = "";  // "1 to 8 device variable codes"
};

struct UniversalCommand {
  std::uint8_t number;
  const char* name;  // "Read tag, descriptor, date"
  RequestRule request;
  UniversalValues (*decode)(DataFields& data);
  // It changes the instrument: its configuration, its configuration changed flag, or its loop
  // current. A page or command that only reads leaves these out.
  bool changesInstrument = false;
};

// Every row, by command number.
std::span<const UniversalCommand> UniversalCommands();
const UniversalCommand* FindUniversalCommand(int number);

bool RequestDataFits(const UniversalCommand& command, std::string_view data);

// The request to the long address (LongCommandFrame); none when the data breaks the rule.
std::optional<std::string> UniversalRequestFrame(int n, bool primaryMaster,
                                                 const HartIdentity& identity,
                                                 const UniversalCommand& command,
                                                 std::string_view data = {});

// `data`: the reply's data after the response code and the device status, exactly the bytes
// both announced by the byte count and received. None for a command without a row.
std::optional<UniversalReply> DecodeUniversalReply(int command, std::string_view data,
                                                   char decimalSeparator = '.');

// What a reply's response code says. A warning (codes 8, 14, 24-27, 30, 31): the command was
// carried out, with a remark. An error (a communication error, or any other code but 0): the
// instrument refused it and changed nothing.
enum class ResponseKind { Ok, Warning, Error };
struct ResponseMeaning {
  ResponseKind kind = ResponseKind::Ok;
  // With the command's own meaning where it has one (command 9's 30 is "warning: command
  // response truncated", command 35's 9 "lower range value too high (code 9)"), then the codes
  // HART 6 brought (33-35: delayed response); otherwise ResponseCodeText.
  std::string words;
};
ResponseMeaning UniversalResponse(int command, std::uint8_t code);

// UniversalResponse's words.
std::string UniversalResponseText(int command, std::uint8_t code);

// Whether the instrument refused the command: UniversalResponse's kind is an error.
bool IsErrorResponse(int command, std::uint8_t code);

}  // namespace kv::hart
