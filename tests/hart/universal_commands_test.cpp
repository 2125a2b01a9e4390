// The table of universal commands: its rows, the request data each takes, and the requests.
#include "hart/universal_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Hex;
using test::Preambles;

// Each expected row is compared by index with UniversalCommands(), so the table must list the
// commands in exactly this order, ascending by number. A row added to the table needs a row here
// in the same place.
TEST(UniversalCommands, OneRowPerCommandWithItsNameAndRequestData) {
  // minData and maxData are the inclusive bounds on request data bytes. Fixed-length writes give
  // both the same value, while command 38 takes 0 to 2 bytes and command 48 takes 0 to 25.
  const struct {
    int number;
    const char* name;
    std::size_t minData, maxData;
    bool changes = false;  // the instrument: a page that only reads leaves it out
  } rows[] = {
      {1, "Read primary variable", 0, 0},
      {2, "Read loop current and percent of range", 0, 0},
      {3, "Read dynamic variables and loop current", 0, 0},
      {7, "Read loop configuration", 0, 0},
      {8, "Read dynamic variable classifications", 0, 0},
      {9, "Read device variables with status", 1, 8},
      {12, "Read message", 0, 0},
      {13, "Read tag, descriptor, date", 0, 0},
      {14, "Read primary variable transducer information", 0, 0},
      {15, "Read device information", 0, 0},
      {16, "Read final assembly number", 0, 0},
      {17, "Write message", 24, 24, true},
      {18, "Write tag, descriptor, date", 21, 21, true},
      {19, "Write final assembly number", 3, 3, true},
      {20, "Read long tag", 0, 0},
      {22, "Write long tag", 32, 32, true},
      {34, "Write primary variable damping value", 4, 4, true},
      {35, "Write primary variable range values", 9, 9, true},
      {38, "Reset configuration changed flag", 0, 2, true},
      {40, "Enter/exit fixed current mode", 4, 4, true},
      {44, "Write primary variable units", 1, 1, true},
      {48, "Read additional device status", 0, 25},
  };
  // Comparing the sizes first keeps the indexed loop from reading past either table.
  ASSERT_EQ(UniversalCommands().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const UniversalCommand& row = UniversalCommands()[i];
    EXPECT_EQ(row.number, rows[i].number);
    EXPECT_STREQ(row.name, rows[i].name);
    // The lookup must return the address of the table's own row, not an equal copy, so a pointer
    // comparison is enough.
    EXPECT_EQ(FindUniversalCommand(rows[i].number), &row);
    EXPECT_EQ(row.request.minBytes, rows[i].minData);
    EXPECT_EQ(row.request.maxBytes, rows[i].maxData);
    EXPECT_EQ(row.changesInstrument, rows[i].changes);
  }
  // Numbers between and beyond the listed commands find no row, including negatives and 256, which
  // does not fit in a command byte.
  for (int other : {-1, 0, 4, 6, 11, 39, 49, 255, 256})
    EXPECT_EQ(FindUniversalCommand(other), nullptr) << other;
  // Command 0 has no row, so a reply to it decodes to no value rather than to a generic one.
  EXPECT_FALSE(DecodeUniversalReply(0, "").has_value());
}

TEST(UniversalCommands, RequestsToTheLongAddressKeepTheRequestDataRule) {
  // The same identity is used for every request, so only the command and its data change between
  // the expected frames.
  const HartIdentity learned{0x26, 0x06, 5, {0x01, 0x02, 0x03}};
  const UniversalCommand& command9 = *FindUniversalCommand(9);
  const UniversalCommand& command13 = *FindUniversalCommand(13);
  const UniversalCommand& command48 = *FindUniversalCommand(48);
  // UniversalRequestFrame returns an optional, and value() relies on the data fitting the command.
  // Whole frames are compared as hex text, so a mismatch shows which byte differs.
  EXPECT_EQ(Hex(UniversalRequestFrame(6, true, learned, command9, Bytes({0xF6, 0xF7})).value()),
            Hex(Preambles(7) +
                Bytes({0x82, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x09, 0x02, 0xF6, 0xF7, 0x28})));
  // Leaving out the data argument sends none, which is what command 13 requires.
  EXPECT_EQ(Hex(UniversalRequestFrame(6, true, learned, command13).value()),
            Hex(Preambles(7) + Bytes({0x82, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x0D, 0x00, 0x2F})));
  // Each refused case sits just outside its command's bounds: below command 9's minimum of 1,
  // above its maximum of 8, any data at all for command 13, and one byte past command 48's 25.
  const struct {
    const char* name;
    const UniversalCommand& command;
    std::string data;
  } refused[] = {
      {"command 9 without a variable", command9, ""},
      {"command 9 with nine variables", command9, std::string(9, '\x01')},
      {"command 13 with data", command13, Bytes({0x00})},
      {"command 48 with 26 bytes", command48, std::string(26, '\0')},
  };
  // RequestDataFits and the frame builder must agree, so a request the check refuses is never
  // built.
  for (const auto& r : refused) {
    EXPECT_FALSE(RequestDataFits(r.command, r.data)) << r.name;
    EXPECT_EQ(UniversalRequestFrame(6, true, learned, r.command, r.data), std::nullopt) << r.name;
  }
  // The upper bounds themselves pass, which shows that maxBytes is inclusive.
  EXPECT_TRUE(RequestDataFits(command48, std::string(25, '\0')));
  EXPECT_TRUE(RequestDataFits(command9, std::string(8, '\xF6')));
}

// Code 30 shows that the lookup goes by command first: command 9 gives it a specific meaning,
// while command 13 gets only a generic text.
TEST(UniversalCommands, ResponseCodesWithTheCommandsOwnMeaning) {
  const struct {
    int command;
    int code;
    const char* words;
    bool error;  // the instrument refused: a script's exit code says so
  } cases[] = {
      {9, 30, "warning: command response truncated", false},
      {48, 14, "warning: status bytes mismatch", false},
      // 30 is a warning whatever the command: carried out, with a remark.
      {13, 30, "command-specific response code 30", false},
      {9, 8, "warning: update failure", false},
      {48, 64, "command not implemented", true},
      {9, 0x90, "communication error: framing error", true},
      {13, 0, "success", false},
      {15, 16, "access restricted", true},
  };
  for (const auto& c : cases) {
    // The cast keeps 0x90, which is 144, in the byte range the two functions take.
    const auto code = static_cast<std::uint8_t>(c.code);
    EXPECT_EQ(UniversalResponseText(c.command, code), c.words) << c.command << "/" << c.code;
    EXPECT_EQ(IsErrorResponse(c.command, code), c.error) << c.command << "/" << c.code;
  }
}

// The reply data is one extended device status byte followed by slotBytes. Slots are 8 bytes each,
// whole slots are counted from the length, and 4 bytes after them are read as the time stamp. For
// 64 + 4 + 3 bytes, 8 slots take 64, the time stamp takes 4, and 3 are left as extra.
TEST(UniversalCommands, Command9TellsSlotsFromTheTimeStampByTheLength) {
  const struct {
    const char* name;
    std::size_t slotBytes;  // after the extended device status
    std::size_t slots;
    bool timeStamp;
    std::vector<std::string> missing;
    std::size_t extra;
  } cases[] = {
      {"HART 7, one slot", 8 + 4, 1, true, {}, 0},
      {"HART 7, eight slots", 64 + 4, 8, true, {}, 0},
      {"HART 7, eight slots and more", 64 + 4 + 3, 8, true, {}, 3},
      {"HART 6, four slots", 32, 4, false, {"Time stamp"}, 0},
      {"cut in the second slot", 8 + 6, 1, false, {"Slot 2", "Time stamp"}, 6},
      {"no slot", 0, 0, false, {"Slot 1", "Time stamp"}, 0},
      {"eight slots, part of the time stamp", 64 + 2, 8, false, {"Time stamp"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All-zero data is enough because only the way the length is split is checked, not the decoded
    // values.
    const auto reply = DecodeUniversalReply(9, std::string(1 + c.slotBytes, '\0'));
    ASSERT_TRUE(reply.has_value());
    const auto& values = std::get<DeviceVariables>(reply->values);
    EXPECT_EQ(values.entries.size(), c.slots);
    EXPECT_EQ(values.timeStamp.has_value(), c.timeStamp);
    // A length of whole slots, as 32 is for four, misses only the time stamp. A partial slot, such
    // as 6 bytes after slot 1, counts as extra and names that slot missing too.
    EXPECT_EQ(reply->missing, c.missing);
    EXPECT_EQ(reply->extraBytes, c.extra);
  }
}

}  // namespace
}  // namespace kv::hart
