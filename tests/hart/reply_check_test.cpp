/*
 * Checks CheckHartReply, which finds a HART reply in received bytes, judges its framing, byte
 * count and checksum, and turns its response code, device status and data into words and named
 * fields. The helpers build replies by hand: Framed puts five preambles before a frame and its XOR
 * checksum after it, Command3Reply and Command0Reply give whole replies, and Fields flattens the
 * reported fields into name and value pairs. Each reply is checked with the command that was sent,
 * which the report compares with the reply's own. ResponseCodeText, DeviceStatusTexts and
 * HartFloatText are also tested on their own.
 */
#include "hart/reply_check.h"

#include <gtest/gtest.h>

#include <tuple>

#include "bytes.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Preambles;

// The checksum is the XOR of every byte from the delimiter through the last data byte; preambles
// are left out, which is why Framed passes only the part from the delimiter.
std::uint8_t Xor(std::string_view bytes) {
  std::uint8_t sum = 0;
  for (char c : bytes) sum ^= static_cast<std::uint8_t>(c);
  return sum;
}

// Five preambles, then the frame from its delimiter, then the checksum over it.
std::string Framed(const std::string& fromDelimiter) {
  return Preambles(5) + fromDelimiter + static_cast<char>(Xor(fromDelimiter));
}

// Command-3 reply: status 00 00, loop current 4 mA, PV 100 in unit 32, SV the not-a-number
// pattern in unit 57, TV 1.1 in unit 39 (not in the table), QV 0 in unit 7.
std::string Command3Body(int response = 0x00, int status = 0x00) {
  // Two status bytes, a 4-byte loop current and four variables of one unit byte and 4 float bytes
  // each add up to 2 + 4 + 4 × 5 = 26, the byte count Command3Reply puts in its header.
  return Bytes({response, status, 0x40, 0x80, 0x00, 0x00,  //
                32,       0x42,   0xC8, 0x00, 0x00,        //
                57,       0x7F,   0xA0, 0x00, 0x00,        //
                39,       0x3F,   0x8C, 0xCC, 0xCD,        //
                7,        0x00,   0x00, 0x00, 0x00});
}

std::string Command3Reply(int response = 0x00, int status = 0x00) {
  return Framed(Bytes({0x86, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x03, 26}) +
                Command3Body(response, status));
}

// The command-0 reply of the unit table's example: manufacturer 0x26, device type 6, five
// preambles, device id 01 02 03.
std::string Command0Reply() {
  return Framed(Bytes({0x06, 0x80, 0x00, 0x0E, 0x00, 0x00, 0xFE, 0x26, 0x06, 0x05, 0x05, 0x01, 0x01,
                       0x00, 0x00, 0x01, 0x02, 0x03}));
}

std::vector<std::pair<std::string, std::string>> Fields(const HartReplyCheck& check) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const ReplyField& f : check.fields) fields.emplace_back(f.name, f.value);
  return fields;
}

TEST(CheckHartReply, Command3ReplyWithItsVariablesInWords) {
  const HartReplyCheck check = CheckHartReply(Command3Reply(), 3);
  ASSERT_TRUE(check.found);
  EXPECT_EQ(check.delimiterAt, 5u);
  EXPECT_TRUE(check.longFrame);
  EXPECT_EQ(check.command, 3);
  EXPECT_EQ(check.byteCount, 26);
  EXPECT_FALSE(check.countShort);
  EXPECT_EQ(check.byteCountWords, "byte count 26, 26 bytes and the checksum arrived");
  EXPECT_EQ(check.checksum, ChecksumVerdict::Right);
  EXPECT_EQ(check.responseWords, "success");
  EXPECT_EQ(check.deviceStatus, 0);
  EXPECT_TRUE(check.statusWords.empty());
  EXPECT_TRUE(check.notes.empty());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Loop current", "4 mA"},      {"PV", "100 \u2103 (unit 32)"}, {"SV", "not used (unit 57)"},
      {"TV", "1.1 other (unit 39)"}, {"QV", "0 bar (unit 7)"},
  };
  EXPECT_EQ(Fields(check), expected);
  // The same values taken apart, for readers that keep value and unit apart.
  EXPECT_EQ(check.loopCurrent, "4");
  const std::vector<std::tuple<std::string, std::string, int, std::string>> variables = {
      {"PV", "100", 32, "\u2103"},
      {"SV", "not used", 57, ""},
      {"TV", "1.1", 39, "other"},
      {"QV", "0", 7, "bar"}};
  std::vector<std::tuple<std::string, std::string, int, std::string>> taken;
  for (const VariableReading& v : check.variables)
    taken.emplace_back(v.name, v.value, v.unitCode, v.unit);
  EXPECT_EQ(taken, variables);
}

TEST(CheckHartReply, Command0ReplyWithTheIdentity) {
  const HartReplyCheck check = CheckHartReply(Command0Reply(), 0);
  ASSERT_TRUE(check.found);
  EXPECT_FALSE(check.longFrame);
  EXPECT_EQ(check.command, 0);
  EXPECT_EQ(check.checksum, ChecksumVerdict::Right);
  EXPECT_EQ(check.responseWords, "success");
  // The manufacturer id 0x26 prints in decimal as 38, and the three device id bytes read as one
  // big-endian number, 1 × 65536 + 2 × 256 + 3 = 66051, followed by the bytes in hex.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Manufacturer id", "38"}, {"Device type", "6"},     {"Preambles requested", "5"},
      {"HART revision", "5"},    {"Device revision", "1"}, {"Device id", "66051 (01 02 03)"},
  };
  EXPECT_EQ(Fields(check), expected);
}

TEST(CheckHartReply, FramingFaults) {
  const std::string good = Command3Reply();
  std::string badChecksum = good;
  // Flipping bit 0 of the last byte breaks only the checksum, so at the end of this test received
  // and computed sums differ in just that bit.
  badChecksum.back() = static_cast<char>(badChecksum.back() ^ 0x01);
  std::string badData = good;
  // Index 20 lies past the 5 preambles and 8 header bytes, inside the PV's float, so the data
  // still decodes into five fields while the checksum no longer matches.
  badData[20] = static_cast<char>(badData[20] ^ 0x10);
  // In the cut case 5 + 8 + 11 keeps 11 data bytes, the status bytes, the loop current and the PV
  // with its unit, hence 2 fields; without only its last byte a reply still gives all 5 fields,
  // but the checksum counts as not received, and bytes after the checksum are reported without
  // changing the verdict.
  const struct {
    const char* name;
    std::string rx;
    ChecksumVerdict checksum;
    bool countShort;
    std::size_t fields;
    const char* countWords;
  } cases[] = {
      {"good", good, ChecksumVerdict::Right, false, 5,
       "byte count 26, 26 bytes and the checksum arrived"},
      {"checksum byte wrong", badChecksum, ChecksumVerdict::Wrong, false, 5,
       "byte count 26, 26 bytes and the checksum arrived"},
      {"data byte changed", badData, ChecksumVerdict::Wrong, false, 5,
       "byte count 26, 26 bytes and the checksum arrived"},
      // Cut after the PV: the count announces more than arrived; nothing past it is read.
      {"count larger than what arrived", good.substr(0, 5 + 8 + 11), ChecksumVerdict::NotReceived,
       true, 2, "byte count 26, but only 11 of its 26 bytes and the checksum arrived"},
      {"checksum missing", good.substr(0, good.size() - 1), ChecksumVerdict::NotReceived, true, 5,
       "byte count 26, but only 26 of its 26 bytes and the checksum arrived"},
      {"bytes after the checksum", good + Bytes({0x00, 0x11}), ChecksumVerdict::Right, false, 5,
       "byte count 26, 26 bytes and the checksum arrived, then 2 more bytes"},
      {"junk before the preambles", Bytes({0x12, 0x86}) + good, ChecksumVerdict::Right, false, 5,
       "byte count 26, 26 bytes and the checksum arrived"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HartReplyCheck check = CheckHartReply(c.rx, 3);
    ASSERT_TRUE(check.found);
    EXPECT_EQ(check.checksum, c.checksum);
    EXPECT_EQ(check.countShort, c.countShort);
    EXPECT_EQ(check.fields.size(), c.fields);
    EXPECT_EQ(check.byteCountWords, c.countWords);
  }
  std::string wrong = badChecksum;
  const HartReplyCheck check = CheckHartReply(wrong, 3);
  EXPECT_EQ(check.checksumReceived ^ check.checksumComputed, 0x01);
}

TEST(CheckHartReply, ShortErrorReplyAndOtherFrames) {
  // An error reply: byte count 2, no data.
  const HartReplyCheck error = CheckHartReply(
      Framed(Bytes({0x86, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x03, 0x02, 0x40, 0x00})), 3);
  // Response 0x40 is the not-implemented code, and with a count of 2 there is no data to turn into
  // fields.
  EXPECT_EQ(error.checksum, ChecksumVerdict::Right);
  EXPECT_EQ(error.responseWords, "command not implemented");
  EXPECT_TRUE(error.fields.empty());

  // After the preamble comes 0x02, a master's request delimiter rather than a reply's, so no reply
  // is found and the notes are not left empty.
  const HartReplyCheck none = CheckHartReply(Bytes({0x01, 0x02, 0xFF, 0x02, 0x80}), 0);
  EXPECT_FALSE(none.found);
  EXPECT_FALSE(none.notes.empty());

  // Preambles, the delimiter and two of the five address bytes: the frame is found, but with no
  // byte count yet it counts as short.
  const HartReplyCheck headerOnly = CheckHartReply(Preambles(3) + Bytes({0x86, 0xA6, 0x06}), 3);
  EXPECT_TRUE(headerOnly.found);
  EXPECT_TRUE(headerOnly.countShort);
  EXPECT_FALSE(headerOnly.byteCount);

  // Command 0 was sent but the reply is to command 3; the mismatch is the only note.
  const HartReplyCheck other = CheckHartReply(Command3Reply(), 0);
  ASSERT_EQ(other.notes.size(), 1u);
  EXPECT_EQ(other.notes[0], "reply to command 3, command 0 was sent");
  EXPECT_EQ(other.fields.size(), 5u);  // decoded as what it is
}

TEST(CheckHartReply, StatusBytesInWords) {
  // Status 0x90 sets bits 7 and 4, named most significant first; response 0x08 is below 0x80, so
  // it is a command response, here a warning.
  const HartReplyCheck check = CheckHartReply(Command3Reply(0x08, 0x90), 3);
  EXPECT_EQ(check.responseCode, 0x08);
  EXPECT_EQ(check.responseWords, "warning: update failure");
  const std::vector<std::string> status = {"device malfunction", "more status available"};
  EXPECT_EQ(check.statusWords, status);
}

TEST(ResponseCodeText, CommunicationErrorsAndCommandResponses) {
  // With bit 7 set the lower bits are flags named from high to low, 0xB8 naming three and 0x80
  // alone none; below 0x80 a code without its own text prints in decimal, 0x21 as 33.
  const std::pair<int, const char*> cases[] = {
      {0x00, "success"},
      {0x05, "too few data bytes received"},
      {0x07, "in write protect mode"},
      {0x20, "device is busy"},
      {0x40, "command not implemented"},
      {0x21, "command-specific response code 33"},
      {0xC0, "communication error: vertical parity error"},
      {0x82, "communication error: buffer overflow"},
      {0xB8, "communication error: overrun error, framing error, longitudinal parity error"},
      {0x80, "communication error"},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(ResponseCodeText(static_cast<std::uint8_t>(code)), text);
}

TEST(DeviceStatusTexts, OneTextPerBitMostSignificantFirst) {
  EXPECT_TRUE(DeviceStatusTexts(0x00).empty());
  EXPECT_EQ(DeviceStatusTexts(0x01), std::vector<std::string>{"primary variable out of limits"});
  const std::vector<std::string> all = {"device malfunction",
                                        "configuration changed",
                                        "cold start",
                                        "more status available",
                                        "loop current fixed",
                                        "loop current saturated",
                                        "non-primary variable out of limits",
                                        "primary variable out of limits"};
  EXPECT_EQ(DeviceStatusTexts(0xFF), all);
}

// The four bytes are a big-endian single; 7F A0 00 00 reads as not used while any other NaN gives
// NAN, infinities carry a sign, the separator replaces the decimal point, and fewer than four
// bytes give empty text.
TEST(HartFloatText, NotUsedPatternAndValues) {
  const struct {
    std::string bytes;
    char separator;
    const char* text;
  } cases[] = {
      {Bytes({0x7F, 0xA0, 0x00, 0x00}), '.', "not used"},
      {Bytes({0x7F, 0xC0, 0x00, 0x00}), '.', "NAN"},
      {Bytes({0x7F, 0xA0, 0x00, 0x01}), '.', "NAN"},
      {Bytes({0xFF, 0x80, 0x00, 0x00}), '.', "-INF"},
      {Bytes({0x42, 0xF6, 0xE9, 0x79}), '.', "123.456"},
      {Bytes({0x42, 0xF6, 0xE9, 0x79}), ',', "123,456"},
      {Bytes({0x3F, 0x8C, 0xCC}), '.', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HartFloatText(c.bytes, c.separator), c.text) << c.text;
}

}  // namespace
}  // namespace kv::hart
