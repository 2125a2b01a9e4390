// Replies to every universal command through the reply check of the Commissioning page: the
// status bytes in words, the frame's verdicts and the fields as the panel shows them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hart/reply_check.h"
#include "universal_frames.h"

namespace kv::hart {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
using Texts = std::vector<std::string>;

// Pairs one reply as received with everything the check is expected to report for it. kReplies
// lists these cases, and two tests walk the same list.
struct ReplyCase {
  const char* name;
  int sent;  // the command of the request
  // The raw received bytes, preambles included, exactly as the check is given them.
  std::string rx;
  // The response code in words, worded for the command that was sent.
  const char* responseWords;
  // The words for the device status bits that are set, in the check's order; empty when none are
  // set.
  Texts statusWords;
  ChecksumVerdict checksum;
  // Whether the frame ended before the length its byte count announces.
  bool countShort;
  // The name and shown text of each field, in the check's order. This includes the "Not in the
  // reply" and "Data not decoded" rows the check adds.
  Fields fields;
};

// Reduces the check's fields to name and shown value, so a whole expected list compares in one
// EXPECT_EQ and a mismatch prints both lists.
Fields FieldsOf(const HartReplyCheck& check) {
  Fields fields;
  for (const ReplyField& f : check.fields) fields.emplace_back(f.name, f.value);
  return fields;
}

// A short name for the verdict most cases expect, which keeps the table rows readable.
const ChecksumVerdict kRight = ChecksumVerdict::Right;

// Shown values carry their unit code in brackets. Fields that did not arrive are named together,
// comma separated, in one "Not in the reply" row rather than dropped silently.
const ReplyCase kReplies[] = {
    {"command 1 with a warning and status bits",
     1,
     test::kCommand1,
     "warning: update failure",
     {"device malfunction", "configuration changed", "primary variable out of limits"},
     kRight,
     false,
     {{"PV", "1.5 bar (unit 7)"}}},
    {"command 2",
     2,
     test::kCommand2,
     "success",
     {"loop current fixed"},
     kRight,
     false,
     {{"Loop current", "12 mA"}, {"Percent of range", "50 %"}}},
    {"command 3 with PV and SV only",
     3,
     test::kCommand3,
     "success",
     {},
     kRight,
     false,
     {{"Loop current", "4 mA"}, {"PV", "100 \u2103 (unit 32)"}, {"SV", "not used (unit 57)"}}},
    {"command 7",
     7,
     test::kCommand7,
     "success",
     {},
     kRight,
     false,
     {{"Polling address", "0"}, {"Loop current mode", "enabled"}}},
    {"command 8",
     8,
     test::kCommand8,
     "success",
     {},
     kRight,
     false,
     {{"PV classification", "pressure"},
      {"SV classification", "temperature"},
      {"TV classification", "not classified"},
      {"QV classification", "not used"}}},
    {"command 9, two slots and the time stamp",
     9,
     test::kCommand9,
     "success",
     {},
     kRight,
     false,
     {{"Extended device status", "none"},
      {"Slot 1 device variable", "0"},
      {"Slot 1 classification", "pressure"},
      {"Slot 1 value", "1.5 bar (unit 7)"},
      {"Slot 1 status", "good, not limited"},
      {"Slot 2 device variable", "246 (PV)"},
      {"Slot 2 classification", "temperature"},
      {"Slot 2 value", "-40 \u2103 (unit 32)"},
      {"Slot 2 status", "poor accuracy, low limited, more status available"},
      {"Time stamp", "01:02:03.125"}}},
    {"command 9 truncated: one slot, no time stamp",
     9,
     test::kCommand9Truncated,
     "warning: command response truncated",
     {},
     kRight,
     false,
     {{"Extended device status", "maintenance required, failure"},
      {"Slot 1 device variable", "245 (loop current)"},
      {"Slot 1 classification", "current"},
      {"Slot 1 value", "20 other (unit 39)"},
      {"Slot 1 status", "fixed, high limited"},
      {"Not in the reply", "Time stamp"}}},
    {"command 12",
     12,
     test::kCommand12,
     "success",
     {},
     kRight,
     false,
     {{"Message", "CALIBRATED 2024-03-15 BY KV"}}},
    {"command 13",
     13,
     test::kCommand13,
     "success",
     {},
     kRight,
     false,
     {{"Tag", "PT-101"}, {"Descriptor", "BOILER FEED"}, {"Date", "2024-03-15"}}},
    {"command 14",
     14,
     test::kCommand14,
     "success",
     {},
     kRight,
     false,
     {{"Transducer serial number", "123456"},
      {"Limits unit", "bar (unit 7)"},
      {"Upper transducer limit", "250 bar (unit 7)"},
      {"Lower transducer limit", "-1 bar (unit 7)"},
      {"Minimum span", "2 bar (unit 7)"}}},
    {"command 15",
     15,
     test::kCommand15,
     "success",
     {},
     kRight,
     false,
     {{"Alarm selection", "high"},
      {"Transfer function", "square root"},
      {"Range values unit", "bar (unit 7)"},
      {"Upper range value", "100 bar (unit 7)"},
      {"Lower range value", "0 bar (unit 7)"},
      {"Damping", "0.5 s"},
      {"Write protect", "no"},
      {"Reserved", "250"},
      {"Analog channel flags", "01"}}},
    {"command 16",
     16,
     test::kCommand16,
     "success",
     {},
     kRight,
     false,
     {{"Final assembly number", "12345"}}},
    {"command 20 in Latin-1",
     20,
     test::kCommand20,
     "success",
     {},
     kRight,
     false,
     {{"Long tag", "D\u00FCsenstock FT-4711"}}},
    {"command 48 of a HART 7 instrument",
     48,
     test::kCommand48,
     "success",
     {"more status available"},
     kRight,
     false,
     {{"Device-specific status", "01 00 00 00 00 80"},
      {"Extended device status", "maintenance required"},
      {"Device operating mode", "0"},
      {"Standardized status 0", "simulation active, electronic defect"},
      {"Standardized status 1", "none"},
      {"Analog channel saturated", "channel 1"},
      {"Standardized status 2", "none"},
      {"Standardized status 3", "none"},
      {"Analog channel fixed", "none"},
      {"More device-specific status", "00 00 00 00 00 00 00 00 00 00 5A"}}},
    {"command 48 of a HART 5 instrument: six bytes",
     48,
     test::kCommand48Hart5,
     "success",
     {"more status available"},
     kRight,
     false,
     {{"Device-specific status", "00 00 00 00 00 80"},
      {"Not in the reply",
       "Extended device status, Device operating mode, Standardized status 0, Standardized "
       "status 1, Analog channel saturated, Standardized status 2, Standardized status 3, "
       "Analog channel fixed, More device-specific status"}}},
    // 5 preambles, 8 header bytes, the status and 8 of the 18 data bytes: the lower range
    // value's first byte arrived, not the rest.
    {"command 15 cut short",
     15,
     test::kCommand15.substr(0, 5 + 8 + 2 + 8),
     "success",
     {},
     ChecksumVerdict::NotReceived,
     true,
     {{"Alarm selection", "high"},
      {"Transfer function", "square root"},
      {"Range values unit", "bar (unit 7)"},
      {"Upper range value", "100 bar (unit 7)"},
      {"Not in the reply",
       "Lower range value, Damping, Write protect, Reserved, Analog channel flags"}}},
    // Only the ten data bytes the count announces are read; the checksum is looked for
    // where the count puts it, among the data.
    {"command 13 with a byte count too small",
     13,
     test::kCommand13CountTooSmall,
     "success",
     {},
     ChecksumVerdict::Wrong,
     false,
     {{"Tag", "PT-101"}, {"Not in the reply", "Descriptor, Date"}}},
    // The checksum is taken for data: all that arrived is read, nothing past it.
    {"command 13 with a byte count too large",
     13,
     test::kCommand13CountTooLarge,
     "success",
     {},
     ChecksumVerdict::NotReceived,
     true,
     {{"Tag", "PT-101"},
      {"Descriptor", "BOILER FEED"},
      {"Date", "2024-03-15"},
      {"Data not decoded", "1 byte"}}},
    {"command 13 answered by a communication error",
     13,
     test::kCommand13CommunicationError,
     "communication error: overrun error, longitudinal parity error",
     {},
     kRight,
     false,
     {}},
    {"command 48 not implemented",
     48,
     test::kCommand48NotImplemented,
     "command not implemented",
     {},
     kRight,
     false,
     {}},
};

// Every case here is a long frame that answers the command sent, so notes must stay empty. A reply
// to another command is tested separately below.
TEST(UniversalReplyCheck, EveryCommandsReplyInWords) {
  for (const ReplyCase& c : kReplies) {
    SCOPED_TRACE(c.name);
    const HartReplyCheck check = CheckHartReply(c.rx, c.sent);
    ASSERT_TRUE(check.found);
    EXPECT_TRUE(check.longFrame);
    EXPECT_EQ(check.command, c.sent);
    EXPECT_TRUE(check.notes.empty());
    EXPECT_EQ(check.responseWords, c.responseWords);
    EXPECT_EQ(check.statusWords, c.statusWords);
    // The checksum verdict and countShort together tell a frame cut short (NotReceived, short)
    // apart from a byte count that is too small (Wrong, not short).
    EXPECT_EQ(check.checksum, c.checksum);
    EXPECT_EQ(check.countShort, c.countShort);
    EXPECT_EQ(FieldsOf(check), c.fields);
  }
}

// Readers find a value's text by its field's name, so no reply may name two fields alike.
TEST(UniversalReplyCheck, EveryFieldNamedOnce) {
  // Names are checked among the typed reply's fields, which exist only where the check decoded the
  // command's data.
  for (const ReplyCase& c : kReplies) {
    SCOPED_TRACE(c.name);
    const HartReplyCheck check = CheckHartReply(c.rx, c.sent);
    // A communication error leaves no typed reply, so there is nothing to check.
    if (!check.universal) continue;
    std::set<std::string> names;
    for (const UniversalField& f : check.universal->fields)
      EXPECT_TRUE(names.insert(f.name).second) << f.name;
  }
}

TEST(UniversalReplyCheck, DecimalSeparatorReachesEveryValue) {
  // The third argument sets the decimal separator. Index 5 is Damping in command 15's field order.
  const Fields fields = FieldsOf(CheckHartReply(test::kCommand15, 15, ','));
  EXPECT_EQ(fields.at(5), (std::pair<std::string, std::string>{"Damping", "0,5 s"}));
  // In command 9's order, index 3 is slot 1's value, after the extended status, the variable code
  // and the classification. The separator must reach slot values as well as plain fields.
  const Fields slots = FieldsOf(CheckHartReply(test::kCommand9, 9, ','));
  EXPECT_EQ(slots.at(3), (std::pair<std::string, std::string>{"Slot 1 value", "1,5 bar (unit 7)"}));
}

TEST(UniversalReplyCheck, TheReplyOfAnotherCommandIsDecodedAsWhatItIs) {
  // Command 13 was sent, but the reply carries command 16.
  const HartReplyCheck check = CheckHartReply(test::kCommand16, 13);
  // The note states both commands, and the fields follow the command received, not the one sent.
  EXPECT_EQ(check.notes, Texts{"reply to command 16, command 13 was sent"});
  EXPECT_EQ(FieldsOf(check), (Fields{{"Final assembly number", "12345"}}));
}

TEST(UniversalReplyCheck, TheTypedReplyComesWithTheCheck) {
  // The typed values sit beside the display fields, so code can read the number without parsing
  // text.
  const HartReplyCheck check = CheckHartReply(test::kCommand16, 16);
  ASSERT_TRUE(check.universal.has_value());
  EXPECT_EQ(std::get<FinalAssemblyNumber>(check.universal->values).number, 12345u);
  // No data of the command after a communication error.
  EXPECT_FALSE(CheckHartReply(test::kCommand13CommunicationError, 13).universal.has_value());
  // An error reply: every field missing, none shown.
  const HartReplyCheck refused = CheckHartReply(test::kCommand48NotImplemented, 48);
  // Unlike a communication error, a command error still yields a typed reply, with every field
  // listed as missing, starting from the first.
  ASSERT_TRUE(refused.universal.has_value());
  EXPECT_TRUE(refused.universal->fields.empty());
  EXPECT_EQ(refused.universal->missing.front(), "Device-specific status");
}

}  // namespace
}  // namespace kv::hart
