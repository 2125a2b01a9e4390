/*
 * Tests DecodeChannelReply, which turns a gateway's text reply for one channel, plus the
 * instrument type selected before the decode, into a ChannelReply of optional fields. Replies are
 * built by joining the record constants, and results are compared through Probes, named accessors
 * that render each field as optional text so that a mismatch names its field. The cases cover
 * records in any order, partial replies, the custom-meter gate, stopping at the first digit that
 * does not convert, and every prefix of a full reply.
 */
#include "gateway/channel_reply.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "reply_test_support.h"

namespace kv::gw {
namespace {

using test::AsText;

// kNone means no type was selected before the decode. When the reply holds no instrument type,
// kCustomMeter (type 0) opens the custom-meter gate and kNone and kOtherMeter do not.
constexpr int kNone = -1;
constexpr int kCustomMeter = 0;
constexpr int kOtherMeter = 5;

// Records as the gateway writes them for channel 1.
const std::string kHartCustom = "HART0:1,0,00,5,010";
// The same record with instrument type 03, which closes the gate, as the type 3 case shows.
const std::string kHartType3 = "HART0:1,0,03,5,010";
const std::string kFormats = "DFO0:01230";
const std::string kCoefficients = "XISH0:1.000, 2.5 ,-3.00,4.125";
// Address-bits digit, then four rows of four characters: command digit, two-character start
// address, length digit.
const std::string kParsing = "ZDY0:8,1030,2121,0000,1151";
const std::string kMode = "MD:1";
// Enable 1, count 03 after '<', then a command text of 3 × 3 − 1 = 8 characters from offset 12.
const std::string kCommand1 = "CAMD01:1<03,01 03 00";
const std::string kCommand2 = "CAMD02:0<02,0A 1B";

// A ';' follows every part, the last one too, so Join({"QQ", kMode}) is "QQ;MD:1;". A fixed-width
// field at a record's end can therefore read the separator.
std::string Join(std::initializer_list<std::string> parts) {
  std::string text;
  for (const auto& p : parts) text += p + ";";
  return text;
}

// The records above decoded: preamble digit 5 gives 1, address-bits digit 8 gives 5, row "1030"
// gives command 1, start "03" and length 0, and the coefficients keep their blanks.
ChannelReply AllRecordsDecoded() {
  ChannelReply r;
  r.valid = true;
  r.enable = 1;
  r.readMode = 0;
  r.instrumentType = 0;
  r.preamble = 1;
  r.bufferClearTime = "010";
  r.formats = {0, 1, 2, 3, 0};
  r.coefficients = {"1.000", " 2.5 ", "-3.00", "4.125"};
  r.customMeter = true;
  r.addressBits = 5;
  r.rows[0] = {1, "03", 0};
  r.rows[1] = {2, "12", 1};
  r.rows[2] = {0, "00", 0};
  r.rows[3] = {1, "15", 1};
  r.workingMode = 1;
  r.commands[0] = {1, "01 03 00"};
  r.commands[1] = {0, "0A 1B"};
  return r;
}

// Every field of the result as text, in decode order, so that two results compare field by field.
struct Probe {
  std::string name;
  std::function<std::optional<std::string>(const ChannelReply&)> get;
};

// 34 probes: 5 HART fields, 5 formats, 4 coefficients, the gate, address bits, 12 row fields,
// working mode, 4 command fields and the failure. The prefix test looks them up by these names.
std::vector<Probe> Probes() {
  std::vector<Probe> p = {
      {"enable", [](const ChannelReply& r) { return AsText(r.enable); }},
      {"readMode", [](const ChannelReply& r) { return AsText(r.readMode); }},
      {"instrumentType", [](const ChannelReply& r) { return AsText(r.instrumentType); }},
      {"preamble", [](const ChannelReply& r) { return AsText(r.preamble); }},
      {"bufferClearTime", [](const ChannelReply& r) { return AsText(r.bufferClearTime); }},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    p.push_back({"format" + std::to_string(i),
                 [i](const ChannelReply& r) { return AsText(r.formats[i]); }});
  }
  for (std::size_t i = 0; i < 4; ++i) {
    p.push_back({"coefficient" + std::to_string(i),
                 [i](const ChannelReply& r) { return AsText(r.coefficients[i]); }});
  }
  p.push_back({"customMeter", [](const ChannelReply& r) { return AsText(r.customMeter); }});
  p.push_back({"addressBits", [](const ChannelReply& r) { return AsText(r.addressBits); }});
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string row = "row" + std::to_string(i);
    p.push_back(
        {row + ".command", [i](const ChannelReply& r) { return AsText(r.rows[i].command); }});
    p.push_back({row + ".startAddress",
                 [i](const ChannelReply& r) { return AsText(r.rows[i].startAddress); }});
    p.push_back({row + ".length", [i](const ChannelReply& r) { return AsText(r.rows[i].length); }});
  }
  p.push_back({"workingMode", [](const ChannelReply& r) { return AsText(r.workingMode); }});
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string command = "command" + std::to_string(i + 1);
    p.push_back(
        {command + ".enable", [i](const ChannelReply& r) { return AsText(r.commands[i].enable); }});
    p.push_back(
        {command + ".text", [i](const ChannelReply& r) { return AsText(r.commands[i].text); }});
  }
  p.push_back({"failure", [](const ChannelReply& r) { return AsText(r.failure); }});
  return p;
}

// valid has no probe, so it is compared here. Each probe mismatch is reported under its name.
void ExpectReply(const ChannelReply& actual, const ChannelReply& expected) {
  EXPECT_EQ(actual.valid, expected.valid);
  for (const Probe& probe : Probes())
    EXPECT_EQ(probe.get(actual), probe.get(expected)) << probe.name;
}

// The marker "QQ" may stand first or last. With the HART record present, its decoded type 0 sets
// the gate, so the current type makes no difference.
TEST(DecodeChannelReply, DecodesEveryRecordInAnyOrder) {
  const ChannelReply expected = AllRecordsDecoded();
  const std::string inOrder =
      Join({"QQ", kHartCustom, kFormats, kCoefficients, kParsing, kMode, kCommand1, kCommand2});
  const std::string reversed =
      Join({kCommand2, kCommand1, kMode, kParsing, kCoefficients, kFormats, kHartCustom, "QQ"});
  for (int current : {kNone, kCustomMeter, kOtherMeter}) {
    SCOPED_TRACE("current type " + std::to_string(current));
    ExpectReply(DecodeChannelReply(inOrder, current), expected);
    ExpectReply(DecodeChannelReply(reversed, current), expected);
  }
}

// A reply holding only some records: what it holds is set, the rest stays empty.
TEST(DecodeChannelReply, CasesTable) {
  // Starts from an empty but valid reply, so each case lists only what its records set.
  const auto with = [](std::function<void(ChannelReply&)> set) {
    ChannelReply r;
    r.valid = true;
    set(r);
    return r;
  };
  const auto hartCustom = [](ChannelReply& r) {
    r.enable = 1;
    r.readMode = 0;
    r.instrumentType = 0;
    r.preamble = 1;
    r.bufferClearTime = "010";
  };
  // Without "QQ" in the reply the result stays empty and invalid, even when the records are good.
  const struct {
    const char* name;
    std::string reply;
    int currentType;
    ChannelReply expected;
  } cases[] = {
      {"no marker", Join({kHartCustom, kFormats, kMode}), kCustomMeter, ChannelReply{}},
      {"single Q", "Q" + kHartCustom, kCustomMeter, ChannelReply{}},
      {"empty reply", "", kCustomMeter, ChannelReply{}},
      {"custom meter shows the group", Join({"QQ", kHartCustom}), kOtherMeter,
       with([&](ChannelReply& r) {
         hartCustom(r);
         r.customMeter = true;
       })},
      {"type 3 hides the group and skips the custom records",
       Join({"QQ", kHartType3, kParsing, kMode, kCommand1, kCommand2}), kCustomMeter,
       with([&](ChannelReply& r) {
         // Type 3 closes the gate, so the parsing, mode and command records that follow are not
         // decoded.
         hartCustom(r);
         r.instrumentType = 3;
         r.customMeter = false;
       })},
      {"type 14 is past the list and hides the group", Join({"QQ", "HART0:1,0,14,5,010", kMode}),
       kCustomMeter, with([&](ChannelReply& r) {
         hartCustom(r);
         r.instrumentType = 14;
         r.customMeter = false;
       })},
      {"type -1 is no selection", Join({"QQ", "HART0:1,0,-1,5,010", kMode}), kCustomMeter,
       with([&](ChannelReply& r) {
         hartCustom(r);
         r.instrumentType = -1;
         r.customMeter = false;
       })},
      {"gate from the current type: none", Join({"QQ", kMode}), kNone,
       with([](ChannelReply& r) { r.customMeter = false; })},
      {"gate from the current type: custom", Join({"QQ", kMode}), kCustomMeter,
       with([](ChannelReply& r) {
         r.customMeter = true;
         r.workingMode = 1;
       })},
      {"gate from the current type: past the list", Join({"QQ", kMode}), 20,
       with([](ChannelReply& r) { r.customMeter = false; })},
      {"preamble digit 4 is the first item", Join({"QQ", "HART0:1,0,00,4,010"}), kCustomMeter,
       with([&](ChannelReply& r) {
         hartCustom(r);
         // The preamble is the digit minus 4: digit 4 gives 0, 5 gives 1 and 3 gives -1.
         r.preamble = 0;
         r.customMeter = true;
       })},
      {"preamble digit 3 is no selection", Join({"QQ", "HART0:1,0,00,3,010"}), kCustomMeter,
       with([&](ChannelReply& r) {
         hartCustom(r);
         r.preamble = -1;
         r.customMeter = true;
       })},
      {"another channel's digit", Join({"QQ", "HART7:1,0,00,5,010"}), kCustomMeter,
       with([&](ChannelReply& r) {
         // The digit after HART is not compared, so a HART7 record decodes as this channel's.
         hartCustom(r);
         r.customMeter = true;
       })},
      {"first occurrence", Join({"QQ", kHartCustom, kHartType3}), kOtherMeter,
       with([&](ChannelReply& r) {
         // Only the first HART record counts, so the later type 3 does not close the gate.
         hartCustom(r);
         r.customMeter = true;
       })},
      {"set command key does not match the formats key", Join({"QQ", "DFOT0:01230"}), kOtherMeter,
       with([](ChannelReply& r) { r.customMeter = false; })},
      {"buffer clear time as it stands", Join({"QQ", "HART0:1,0,00,5, x"}), kCustomMeter,
       with([&](ChannelReply& r) {
         hartCustom(r);
         // The time is the three characters from offset 15, here " x" plus the ';' that Join
         // appended.
         r.bufferClearTime = " x;";
         r.customMeter = true;
       })},
      {"address bits 8", Join({"QQ", "ZDY0:8,0000,0000,0000,0000"}), kCustomMeter,
       with([](ChannelReply& r) {
         r.customMeter = true;
         // Address bits are the digit minus 3: 8 gives 5, and 3 in the next case gives 0.
         r.addressBits = 5;
         for (auto& row : r.rows) row = {0, "00", 0};
       })},
      {"start addresses as they stand", Join({"QQ", "ZDY0:3,1 A1,2-91,0++0,1ZZ1"}), kCustomMeter,
       with([](ChannelReply& r) {
         r.customMeter = true;
         r.addressBits = 0;
         // Start addresses stay text whatever their characters; only the command and length digits
         // convert.
         r.rows = {ParsingRowText{1, " A", 1}, {2, "-9", 1}, {0, "++", 0}, {1, "ZZ", 1}};
       })},
      {"count 00 empties the command", Join({"QQ", "CAMD01:1<00,"}), kCustomMeter,
       with([](ChannelReply& r) {
         r.customMeter = true;
         // Count 00 gives an empty text even when nothing follows the count.
         r.commands[0] = {1, ""};
       })},
      {"count 00 at the very end", "QQ CAMD01:1<00", kCustomMeter, with([](ChannelReply& r) {
         r.customMeter = true;
         r.commands[0] = {1, ""};
       })},
      {"command text of 3n - 1 characters", "QQ CAMD01:1<02,01 02 03 04", kCustomMeter,
       with([](ChannelReply& r) {
         r.customMeter = true;
         // The text is 3n − 1 characters long, so count 02 takes "01 02" and leaves " 03 04"
         // unread.
         r.commands[0] = {1, "01 02"};
       })},
      {"count 14", "QQ CAMD02:1<14," + std::string(41, '7'), kCustomMeter,
       with([](ChannelReply& r) {
         r.customMeter = true;
         // Count 14 takes 3 × 14 − 1 = 41 characters.
         r.commands[1] = {1, std::string(41, '7')};
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectReply(DecodeChannelReply(c.reply, c.currentType), c.expected);
  }
}

// A digit that does not convert stops the decode: earlier fields keep their values, later fields,
// later records and (when the failure comes first) the gate stay empty.
TEST(DecodeChannelReply, StopsAtTheFirstFieldThatDoesNotConvert) {
  const auto decode = [](const std::string& reply) {
    return DecodeChannelReply(reply, kCustomMeter);
  };
  const std::string tail = Join({kFormats, kCoefficients, kParsing, kMode, kCommand1, kCommand2});

  {
    SCOPED_TRACE("instrument number");
    // The type "0x" fails as one two-character field. Enable and read mode keep their values, and
    // nothing after them, the gate included, is set.
    const ChannelReply r = decode(Join({"QQ", "HART0:1,0,0x,5,010", tail}));
    ChannelReply expected;
    expected.valid = true;
    expected.enable = 1;
    expected.readMode = 0;
    expected.failure = ConversionFailure{"0x"};
    ExpectReply(r, expected);
  }
  {
    SCOPED_TRACE("third data format");
    // Formats convert one digit at a time, so 0 and 1 are kept and the failure holds "x" alone.
    // The gate is decided after formats and coefficients, so it stays empty although type 0 was
    // decoded.
    const ChannelReply r = decode(Join({"QQ", kHartCustom, "DFO0:01x30", kCoefficients, kMode}));
    ChannelReply expected;
    expected.valid = true;
    expected.enable = 1;
    expected.readMode = 0;
    expected.instrumentType = 0;
    expected.preamble = 1;
    expected.bufferClearTime = "010";
    expected.formats[0] = 0;
    expected.formats[1] = 1;
    expected.failure = ConversionFailure{"x"};
    ExpectReply(r, expected);
  }
  {
    SCOPED_TRACE("count 1x after the enable was set");
    const ChannelReply r = decode(Join({"QQ", kHartCustom, kFormats, kCoefficients, kParsing, kMode,
                                        "CAMD01:1<1x,01", kCommand2}));
    // Count digits also convert one at a time: tens '1' passes and 'x' fails. The enable keeps its
    // value, the text stays missing and command 2 is not reached.
    ChannelReply expected = AllRecordsDecoded();
    expected.commands[0] = {1, std::nullopt};
    expected.commands[1] = {};
    expected.failure = ConversionFailure{"x"};
    ExpectReply(r, expected);
  }
  {
    SCOPED_TRACE("blank as the tens digit");
    // With no HART record the current type opens the gate, and a blank tens digit fails on its
    // own.
    const ChannelReply r = decode(Join({"QQ", "CAMD01:1< 3,01 03 00", kCommand2}));
    ChannelReply expected;
    expected.valid = true;
    expected.customMeter = true;
    expected.commands[0] = {1, std::nullopt};
    expected.failure = ConversionFailure{" "};
    ExpectReply(r, expected);
  }
  {
    SCOPED_TRACE("data length in the parsing rows");
    // Row 1 keeps its command and start address, its length '+' fails, and rows 2 and 3 and the
    // mode stay empty.
    const ChannelReply r = decode(Join({"QQ", "ZDY0:8,1030,212+,0000,1151", kMode}));
    ChannelReply expected;
    expected.valid = true;
    expected.customMeter = true;
    expected.addressBits = 5;
    expected.rows[0] = {1, "03", 0};
    expected.rows[1] = {2, "12", std::nullopt};
    expected.failure = ConversionFailure{"+"};
    ExpectReply(r, expected);
  }
}

// Every prefix of a full reply, decoded with the custom meter and with another meter selected
// before the decode: a field whose characters all lie in the prefix is decoded as in the full
// reply, any other field is missing, and nothing past the prefix is read.
TEST(DecodeChannelReply, ReplyCutAtEveryLength) {
  // kOtherMeter still decodes everything here, because the reply's own type 0 opens the gate.
  const std::string full =
      Join({"QQ", kHartCustom, kFormats, kCoefficients, kParsing, kMode, kCommand1, kCommand2});
  const ChannelReply whole = DecodeChannelReply(full, kOtherMeter);
  ExpectReply(whole, AllRecordsDecoded());

  // The offset counts from where the key starts in full. For example, the instrument type lies at
  // offset 10 with width 2.
  struct Field {
    std::string key;  // as it stands in the full reply
    std::size_t offset, width;
    std::string probe;
  };
  std::vector<Field> fields = {
      {"HART0:", 6, 1, "enable"},           {"HART0:", 8, 1, "readMode"},
      {"HART0:", 10, 2, "instrumentType"},  {"HART0:", 13, 1, "preamble"},
      {"HART0:", 15, 3, "bufferClearTime"}, {"ZDY0:", 5, 1, "addressBits"},
      {"MD:", 3, 1, "workingMode"},         {"CAMD01:", 7, 1, "command1.enable"},
      {"CAMD01:", 12, 8, "command1.text"},  {"CAMD02:", 7, 1, "command2.enable"},
      {"CAMD02:", 12, 5, "command2.text"},
  };
  // Formats are five single digits from offset 5, and coefficients are five characters every 6
  // from offset 6.
  for (std::size_t i = 0; i < 5; ++i)
    fields.push_back({"DFO0:", 5 + i, 1, "format" + std::to_string(i)});
  for (std::size_t i = 0; i < 4; ++i)
    fields.push_back({"XISH0:", 6 + 6 * i, 5, "coefficient" + std::to_string(i)});
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string row = "row" + std::to_string(i);
    fields.push_back({"ZDY0:", 7 + 5 * i, 1, row + ".command"});
    fields.push_back({"ZDY0:", 8 + 5 * i, 2, row + ".startAddress"});
    fields.push_back({"ZDY0:", 10 + 5 * i, 1, row + ".length"});
  }
  // The records that decode only while the gate is open.
  const auto custom = [](const std::string& key) {
    return key == "ZDY0:" || key == "MD:" || key.rfind("CAMD", 0) == 0;
  };
  // Index just past the field's last character: "HART0:" starts at 3 after "QQ;", so the type ends
  // at 3 + 10 + 2 = 15.
  const auto end = [&](const std::string& key, std::size_t offset, std::size_t width) {
    return full.find(key) + offset + width;
  };

  std::vector<Probe> probes = Probes();
  // An unknown name records a failure and falls back to the first probe, so the loop goes on.
  const auto probe = [&](const std::string& name) {
    for (const Probe& p : probes) {
      if (p.name == name) return p;
    }
    ADD_FAILURE() << "no probe " << name;
    return probes.front();
  };

  for (int current : {kCustomMeter, kOtherMeter}) {
    for (std::size_t length = 0; length <= full.size(); ++length) {
      SCOPED_TRACE("current type " + std::to_string(current) + ", prefix length " +
                   std::to_string(length));
      const test::ExactCopy prefix(std::string_view(full).substr(0, length));
      const ChannelReply cut = DecodeChannelReply(prefix.view(), current);

      // Any prefix of two characters or more holds "QQ".
      const bool valid = length >= 2;
      const bool typeDecoded = end("HART0:", 10, 2) <= length;
      EXPECT_EQ(cut.valid, valid);
      // A field cut short is missing, not a conversion failure.
      EXPECT_FALSE(cut.failure.has_value());
      // Once the type lies in the prefix, its 0 opens the gate; before that only kCustomMeter
      // opens it, so with kOtherMeter gated fields stay missing below length 15.
      const std::optional<bool> gate =
          valid ? std::optional<bool>(typeDecoded || current == kCustomMeter) : std::nullopt;
      EXPECT_EQ(cut.customMeter, gate);

      for (const Field& f : fields) {
        // A field is expected when its last character is in the prefix and, for gated records, the
        // gate is open.
        const bool inside =
            end(f.key, f.offset, f.width) <= length && (!custom(f.key) || gate.value_or(false));
        const Probe p = probe(f.probe);
        EXPECT_EQ(p.get(cut), inside ? p.get(whole) : std::nullopt) << f.probe;
      }
    }
  }
}

}  // namespace
}  // namespace kv::gw
