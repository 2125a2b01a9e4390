// The request data of the writes, built from typed values: the bytes written out by hand (the
// texts' as the replies of universal_frames.h carry them), read back by the table's decoder of
// the write's reply (which echoes what was stored), and refused before anything is built.
#include "hart/write_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "hart/universal_commands.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Hex;

// Formats each decoded field as name=value, adding a space and the unit only when the unit is
// non-empty: "Damping=0.5 s" but "Tag=PT-101".
std::vector<std::string> FieldTexts(const UniversalReply& reply) {
  std::vector<std::string> texts;
  for (const UniversalField& f : reply.fields)
    texts.push_back(f.name + "=" + f.value + (f.unit.empty() ? "" : " " + f.unit));
  return texts;
}

// `bytes` bytes of packed ASCII blanks: four blanks are 82 08 20.
std::string Blanks(std::size_t bytes) {
  // Whole three-byte groups are appended until the length reaches bytes. A count that is not a
  // multiple of three overshoots: 18 gives six groups, but 20 would give 21 bytes.
  std::string packed;
  while (packed.size() < bytes) packed += Bytes({0x82, 0x08, 0x20});
  return packed;
}

// built holds the builder's result, made when the case array is initialised. data holds the
// expected bytes, and echoed the field texts that decoding those bytes as a reply must give.
struct BuiltCase {
  const char* name;
  int command;
  WriteRequest built;
  std::string data;
  std::vector<std::string> echoed;  // the fields of a reply that echoes the data
};

// Besides the hand-written bytes, each built request must fit its command row's request rule and
// decode back as a reply. The dates show the year stored as years past 1900: {15, 3, 2024} ends
// 0x0F 0x03 0x7C (124), and 2155 is stored as 255, the last value a byte holds.
TEST(WriteRequests, EachBuildsTheBytesItsCommandCarries) {
  const BuiltCase cases[] = {
      {"message, lower case as capitals",
       17,
       MessageRequest("Calibrated 2024-03-15 by KV"),
       Bytes({0x0C, 0x13, 0x09, 0x09, 0x20, 0x54, 0x14, 0x48, 0x32, 0xC3, 0x2D, 0x2D,
              0xC3, 0x3B, 0x71, 0xD6, 0x00, 0x99, 0x80, 0xB5, 0xA0, 0x82, 0x08, 0x20}),
       {"Message=CALIBRATED 2024-03-15 BY KV"}},
      {"tag, descriptor and date",
       18,
       TagDescriptorDateRequest("pt-101", "Boiler feed", {15, 3, 2024}),
       Bytes({0x41, 0x4B, 0x71, 0xC3, 0x18, 0x20, 0x08, 0xF2, 0x4C, 0x15, 0x28,
              0x06, 0x14, 0x51, 0x20, 0x82, 0x08, 0x20, 0x0F, 0x03, 0x7C}),
       {"Tag=PT-101", "Descriptor=BOILER FEED", "Date=2024-03-15"}},
      {"the last date a byte holds",
       18,
       TagDescriptorDateRequest("", "", {31, 12, 2155}),
       Blanks(18) + Bytes({31, 12, 255}),
       {"Tag=", "Descriptor=", "Date=2155-12-31"}},
      {"final assembly number",
       19,
       FinalAssemblyNumberRequest(12345),
       Bytes({0x00, 0x30, 0x39}),
       {"Final assembly number=12345"}},
      {"the largest final assembly number",
       19,
       FinalAssemblyNumberRequest(16777215),
       Bytes({0xFF, 0xFF, 0xFF}),
       {"Final assembly number=16777215"}},
      {"long tag in Latin-1, padded with NULs",
       22,
       LongTagRequest("D\xC3\xBCsenstock FT-4711"),
       Bytes({0x44, 0xFC, 0x73, 0x65, 0x6E, 0x73, 0x74, 0x6F, 0x63, 0x6B, 0x20, 0x46, 0x54, 0x2D,
              0x34, 0x37, 0x31, 0x31}) +
           std::string(14, '\0'),
       {"Long tag=D\xC3\xBCsenstock FT-4711"}},
      {"damping", 34, DampingRequest(0.5), Bytes({0x3F, 0x00, 0x00, 0x00}), {"Damping=0.5 s"}},
      {"no damping", 34, DampingRequest(0), Bytes({0x00, 0x00, 0x00, 0x00}), {"Damping=0 s"}},
      {"range: units code, upper before lower",
       35,
       RangeValuesRequest(7, 100, -1, 12),
       Bytes({0x07, 0x42, 0xC8, 0x00, 0x00, 0xBF, 0x80, 0x00, 0x00}),
       {"Range values unit=bar (unit 7)", "Upper range value=100 bar (unit 7)",
        "Lower range value=-1 bar (unit 7)"}},
      {"a reversed range",
       35,
       RangeValuesRequest(32, 0, 100, 32),
       Bytes({0x20, 0x00, 0x00, 0x00, 0x00, 0x42, 0xC8, 0x00, 0x00}),
       {"Range values unit=\xE2\x84\x83 (unit 32)", "Upper range value=0 \xE2\x84\x83 (unit 32)",
        "Lower range value=100 \xE2\x84\x83 (unit 32)"}},
      {"PV units", 44, PvUnitsRequest(7, 12), Bytes({0x07}), {"PV units=bar (unit 7)"}},
      {"fixed current",
       40,
       FixedCurrentRequest(12),
       Bytes({0x41, 0x40, 0x00, 0x00}),
       {"Fixed current=12 mA"}},
      {"fixed current at 4 mA",
       40,
       FixedCurrentRequest(4),
       Bytes({0x40, 0x80, 0x00, 0x00}),
       {"Fixed current=4 mA"}},
      {"leaving fixed current mode",
       40,
       FixedCurrentRequest(0),
       Bytes({0x00, 0x00, 0x00, 0x00}),
       {"Fixed current=0 mA"}},
  };
  // Each case's trace name tells which row failed, since several rows share a command.
  for (const BuiltCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusal text is streamed only on failure, so a wrongly refused builder shows its own
    // reason.
    ASSERT_FALSE(c.built.Refused()) << c.built.refusal;
    // Both sides go through Hex so that a mismatch prints readable bytes instead of raw packed or
    // NUL characters.
    EXPECT_EQ(Hex(c.built.data), Hex(c.data));
    const UniversalCommand* row = FindUniversalCommand(c.command);
    ASSERT_NE(row, nullptr);
    // This checks the builder's output against the table row's own length rule for the command.
    EXPECT_TRUE(RequestDataFits(*row, c.built.data)) << "the table's rule takes it";
    // The request bytes are decoded as a reply because a write's reply echoes what was stored. The
    // long tag's Latin-1 0xFC returns as UTF-8 \xC3\xBC, and the 14 padding NULs are not part of
    // the text.
    const auto echoed = DecodeUniversalReply(c.command, c.built.data);
    ASSERT_TRUE(echoed.has_value());
    EXPECT_EQ(FieldTexts(*echoed), c.echoed);
    EXPECT_TRUE(echoed->missing.empty());
    EXPECT_EQ(echoed->extraBytes, 0u);
  }
}

TEST(WriteRequests, TheConfigurationChangeCounterIsSentOnlyWhenGiven) {
  // Without an argument the request carries no data at all, and with one it carries the two bytes
  // high first.
  EXPECT_EQ(Hex(ResetConfigurationChangedRequest()), "");
  EXPECT_EQ(Hex(ResetConfigurationChangedRequest(0x0102)), Hex(Bytes({0x01, 0x02})));
  // The dereference assumes command 38 has a row in the table.
  const UniversalCommand& row = *FindUniversalCommand(38);
  EXPECT_TRUE(RequestDataFits(row, ResetConfigurationChangedRequest()));
  EXPECT_TRUE(RequestDataFits(row, ResetConfigurationChangedRequest(7)));
}

// A refused builder must return no data and a refusal beginning with its field's label;
// rfind(c.field, 0) == 0 tests that prefix.
TEST(WriteRequests, WhatMayNotBeSentIsRefusedInTheWordsOfItsField) {
  const struct {
    const char* name;
    // The builders are wrapped in std::function so that each one runs inside its own SCOPED_TRACE.
    std::function<WriteRequest()> build;
    const char* field;
  } cases[] = {
      {"message too long", [] { return MessageRequest(std::string(33, 'A')); }, "Message: "},
      {"tag with a character packed ASCII lacks",
       [] {
         return TagDescriptorDateRequest("PT~101", "", {1, 1, 2024});
       },
       "Tag: "},
      {"descriptor too long",
       [] {
         return TagDescriptorDateRequest("PT-101", std::string(17, 'D'), {1, 1, 2024});
       },
       "Descriptor: "},
      {"a date that does not exist",
       [] {
         // 2023 is not a leap year, so 29 February is refused.
         return TagDescriptorDateRequest("PT-101", "", {29, 2, 2023});
       },
       "Date: "},
      {"final assembly number past three bytes",
       [] { return FinalAssemblyNumberRequest(16777216); }, "Final assembly number: "},
      {"long tag beyond Latin-1", [] { return LongTagRequest("FT \xE2\x82\xAC"); }, "Long tag: "},
      {"negative damping", [] { return DampingRequest(-0.1); }, "Damping: "},
      {"no span", [] { return RangeValuesRequest(12, 50, 50, 12); }, "Upper range value: "},
      {"a temperature range for a pressure PV", [] { return RangeValuesRequest(32, 100, 0, 12); },
       "Range values unit: "},
      {"a temperature unit for a pressure PV", [] { return PvUnitsRequest(32, 7); }, "PV units: "},
      {"an unknown unit", [] { return PvUnitsRequest(9, 7); }, "PV units: "},
      {"a current the single cannot hold", [] { return FixedCurrentRequest(1e39); },
       "Fixed current: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WriteRequest request = c.build();
    EXPECT_TRUE(request.Refused());
    EXPECT_EQ(request.data, "");
    EXPECT_EQ(request.refusal.rfind(c.field, 0), 0u) << request.refusal;
  }
}

}  // namespace
}  // namespace kv::hart
