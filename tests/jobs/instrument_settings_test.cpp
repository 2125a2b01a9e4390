// The instrument settings a file keeps: taken from the replies to 13, 12, 20, 15 and 16, what a
// field may hold, and a file's section against an instrument, field by field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hart/latin1_text.h"
#include "hart/packed_ascii.h"
#include "hart/reply_check.h"
#include "hart/reply_frames.h"
#include "jobs/instrument_compare.h"
#include "jobs/instrument_settings_read.h"
#include "support/hex_bytes.h"

namespace kv::jobs {
namespace {

using test::FromHex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// This is the response code placed in a reply to mark a command the instrument lacks.
constexpr std::uint8_t kNotImplemented = 64;

// Builds a long-frame reply from the test instrument's address and runs it through the same reply
// check for that command. The reading therefore holds checked replies, as the settings code
// expects.
hart::HartReplyCheck Answer(int command, std::uint8_t code, const std::string& data) {
  const hart::LongAddress address = hart::LongAddressOf(true, {0x26, 0x06, 5, {1, 2, 3}});
  return hart::CheckHartReply(
      hart::LongReplyFrame(5, address, static_cast<std::uint8_t>(command), code, 0, data), command);
}

// What the instrument of these tests holds.
InstrumentSettings TheInstrument() {
  // These are exactly the fields the replies below fill. The message stays unset because command
  // 12 is refused.
  InstrumentSettings s;
  s.tag = "PT-101";
  s.descriptor = "FEED PRESSURE";
  // The non-ASCII letter exercises the Latin-1 path of command 20 in both directions.
  s.longTag = "PT-101 Zulauf Ø 50";
  s.finalAssembly = 12345;
  s.pvUnits = 7;
  s.range = PvRange{0, 16};
  s.damping = 0.1f;
  return s;
}

// Range 0 to 16 bar, damping 0.1 s, write-protected.
const std::string kDeviceInformation =
    FromHex("00 00 07 41 80 00 00 00 00 00 00 3D CC CC CD 01 FA 00");

TEST(InstrumentSettings, AreTakenFromTheRepliesAndWhatIsRefusedIsNoted) {
  InstrumentReading reading;
  reading.channel = 2;
  // Each entry is one command's checked reply. The refused command 12 must not spoil the fields
  // the other four supply.
  reading.replies = {
      Answer(13, 0,
             hart::PackAscii("PT-101", 6) + hart::PackAscii("FEED PRESSURE", 12) +
                 FromHex("18 0C 7C")),
      Answer(12, kNotImplemented, ""),
      Answer(20, 0, hart::Utf8ToLatin1("PT-101 Zulauf Ø 50", 32)),
      Answer(15, 0, kDeviceInformation),
      Answer(16, 0, FromHex("00 30 39")),
  };
  const InstrumentSettingsRead read = SettingsOf(reading);
  EXPECT_TRUE(read.settings == TheInstrument());
  EXPECT_FALSE(read.settings.message);
  // A refusal becomes a note instead of a failure. The write-protect flag from command 15's data
  // is noted too, and both are worded with the one-based channel.
  EXPECT_THAT(read.notes, ElementsAre(HasSubstr("channel 3, HART command 12: "),
                                      "channel 3: the instrument is write-protected"));
}

TEST(InstrumentSettings, TheReadAsksTheLongTagOfHart6AndLaterOnly) {
  // The channels pass through unchanged. Command 20 is tied to revision 6, so older instruments
  // skip it, and moreStatus is off, so command 48 is never added.
  const InstrumentPlan plan = InstrumentSettingsPlan({0, 4});
  EXPECT_EQ(plan.channels, (std::vector<int>{0, 4}));
  EXPECT_EQ(plan.commands, (std::vector<int>{13, 12, 20, 15, 16}));
  EXPECT_EQ(plan.sinceRevision, (std::map<int, int>{{20, 6}}));
  EXPECT_FALSE(plan.moreStatus);
}

TEST(InstrumentSettings, ATextFitsWhenTheInstrumentCanKeepIt) {
  // Lower case fits because packed text is stored in upper case, as PackedAsStored shows below.
  EXPECT_EQ(PackedTextFault("pt-101", kTagLength), "");
  EXPECT_EQ(PackedTextFault("PT-101      ", kTagLength), "");  // blanks pad the field
  // Trailing blanks are not counted: twelve characters with six blanks fit the eight, while nine
  // real characters do not.
  EXPECT_EQ(PackedTextFault("PT-101-AB", kTagLength),
            "has 9 characters, more than the 8 the instrument keeps");
  EXPECT_THAT(PackedTextFault("PT{1}", kTagLength), testing::StartsWith("holds \"{\", "));
  EXPECT_THAT(PackedTextFault("PT\t1", kTagLength), testing::StartsWith("holds \"\t\", "));
  EXPECT_EQ(Latin1TextFault("Zulauf Ø 50", kLongTagLength), "");
  // Length counts characters, not UTF-8 bytes: the two-byte letter plus 31 is 32 and fits, while
  // plus 32 is one over.
  EXPECT_EQ(Latin1TextFault("Ø" + std::string(31, 'x'), kLongTagLength), "");
  EXPECT_EQ(Latin1TextFault("Ø" + std::string(32, 'x'), kLongTagLength),
            "has 33 characters, more than the 32 the instrument keeps");
  EXPECT_EQ(Latin1TextFault("5 €", kLongTagLength), "holds \"€\", which ISO Latin-1 text has not");
  // A byte that does not form a whole UTF-8 character is quoted as it is, not decoded.
  EXPECT_EQ(Latin1TextFault("\xC3", kLongTagLength),
            "holds \"\xC3\", which ISO Latin-1 text has not");
  // Storing upper-cases the text and drops the trailing blanks.
  EXPECT_EQ(PackedAsStored("pt-101  "), "PT-101");
}

TEST(InstrumentSettings, EveryUnitOfTheTableIsFoundByItsName) {
  int named = 0;
  // Walks all 256 codes. Every code with a name must be found again by that name, which proves no
  // two codes share one.
  for (int code = 0; code <= 0xFF; ++code) {
    const auto unit = static_cast<std::uint8_t>(code);
    if (const auto name = UnitName(unit)) {
      ++named;
      EXPECT_EQ(UnitNamed(*name), unit) << *name;
    }
  }
  EXPECT_EQ(named, 76);  // the table's items but "other"
  EXPECT_EQ(UnitName(7), "bar");
  // As a person types it too: the case where no other unit differs by it alone, a spelling.
  EXPECT_EQ(UnitNamed("Bar"), 7);
  // A typed spelling maps to its code even though it differs from the table's name.
  EXPECT_EQ(UnitNamed("degC"), 32);
  EXPECT_EQ(UnitNamed("other"), std::nullopt);
}

// CompareInstrument takes a zero-based channel, the file's settings and the instrument's, and
// returns one difference per field that disagrees.
TEST(InstrumentSettings, ASectionComparesFieldByFieldAsTheInstrumentStoresIt) {
  const InstrumentSettings found = TheInstrument();
  // Builds a file section with only the fields the setter touches. The rest stay unset and so are
  // not compared.
  const auto file = [](auto set) {
    InstrumentSettings s;
    set(s);
    return s;
  };
  const struct {
    const char* name;
    InstrumentSettings file;
    std::vector<std::string> differences;
  } cases[] = {
      {"nothing set", {}, {}},
      {"the tag in lower case with blanks", file([](auto& s) { s.tag = "pt-101   "; }), {}},
      {"the same numbers",
       file([](auto& s) {
         // These are the very values of TheInstrument, float damping included, so they compare
         // equal.
         s.range = PvRange{0, 16};
         s.damping = 0.1f;
         s.finalAssembly = 12345;
         s.pvUnits = 7;
       }),
       {}},
      {"another tag",
       file([](auto& s) { s.tag = "PT-100"; }),
       {"channel 3, Instrument Tag: file \"PT-100\", instrument \"PT-101\""}},
      {"a blank before the tag",
       file([](auto& s) { s.tag = " PT-101"; }),
       {"channel 3, Instrument Tag: file \" PT-101\", instrument \"PT-101\""}},
      {"the long tag in other case",
       file([](auto& s) { s.longTag = "PT-101 ZULAUF Ø 50"; }),
       {"channel 3, Instrument Long Tag: file \"PT-101 ZULAUF Ø 50\", instrument \"PT-101 "
        "Zulauf Ø 50\""}},
      {"a message the instrument did not tell",
       file([](auto& s) { s.message = "PUMP 1"; }),
       {"channel 3, Instrument Message: file \"PUMP 1\", instrument unknown"}},
      {"every number otherwise",
       file([](auto& s) {
         // Every field differs, and the differences come in field order. Units are worded by name
         // when the table has one and by number otherwise, as the case with 39 shows.
         s.finalAssembly = 1;
         s.pvUnits = 8;
         s.range = PvRange{-1, 16};
         s.damping = 0.2f;
       }),
       {"channel 3, Instrument Final Assembly Number: file 1, instrument 12345",
        "channel 3, Instrument PV Units: file \"mbar\", instrument \"bar\"",
        "channel 3, Instrument Range: file [-1, 16], instrument [0, 16]",
        "channel 3, Instrument Damping (s): file 0.2, instrument 0.1"}},
      {"a unit the table lacks",
       file([](auto& s) { s.pvUnits = 39; }),
       {"channel 3, Instrument PV Units: file 39, instrument \"bar\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts;
    for (const gw::Difference& d : CompareInstrument(2, c.file, found)) texts.push_back(d.text);
    // The whole vector is compared, so the order of the differences matters as well as their text.
    EXPECT_EQ(texts, c.differences);
  }
  // cases[3] is "another tag". Its path uses the zero-based index while its text says "channel 3".
  const auto tag = CompareInstrument(2, cases[3].file, found);
  ASSERT_EQ(tag.size(), 1u);
  EXPECT_EQ(tag[0].path, "channels[2].instrument.tag");
}

}  // namespace
}  // namespace kv::jobs
