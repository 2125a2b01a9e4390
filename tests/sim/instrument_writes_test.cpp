// The instruments take the writes as a master sends them (data by hart/write_requests.h), keep
// them, report them in every read, and refuse what an instrument refuses: a range beyond the
// sensor's limits, a unit of another quantity, any write while write-protected, command 22 of
// a HART 5 instrument. A write marks the configuration changed until command 38.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/ieee754_single.h"
#include "hart/hart_constants.h"
#include "hart/write_requests.h"
#include "instrument_exchange.h"
#include "sim/gateway.h"
#include "sim/sim_options.h"

namespace kv::sim {
namespace {

using test::AskInstrument;
using test::Bytes;
using test::FieldTexts;
using test::SelectInstrument;
using test::ValuesOf;

// After an accepted write this bit is the whole device status byte, and every later read keeps it
// until command 38 clears it.
constexpr std::uint8_t kChanged = hart::kConfigurationChangedBit;

// The fields a reply that echoes `data` shows: what the instrument answers a write with.
std::vector<std::string> EchoOf(int command, const std::string& data) {
  // A write's reply echoes the request data, so decoding that data with the command's reply
  // decoder gives the fields the reply must show. Data that does not decode yields an empty list,
  // which a nonempty reply then fails to equal.
  std::vector<std::string> texts;
  const std::optional<hart::UniversalReply> echo = hart::DecodeUniversalReply(command, data);
  if (echo)
    for (const hart::UniversalField& f : echo->fields) texts.push_back(f.name + "=" + f.value);
  return texts;
}

// Containment only: each expected field must appear somewhere in the reply, in any order, and
// extra fields are allowed.
void ExpectFieldsIn(const hart::HartReplyCheck& check, const std::vector<std::string>& fields) {
  const std::vector<std::string> got = FieldTexts(check);
  for (const std::string& field : fields)
    EXPECT_NE(std::find(got.begin(), got.end(), field), got.end())
        << field << " among " << testing::PrintToString(got);
}

// A read made after the write, with fields its reply must contain.
struct Read {
  int command;
  std::vector<std::string> fields;  // among the reply's
};

// The channel is 0-based, the request comes from the write-request builders, and the reads run in
// order on the same gateway after the write.
struct WriteCase {
  const char* name;
  int channel;
  int command;
  hart::WriteRequest request;
  std::vector<Read> reads;
};

TEST(SimInstrumentWrites, WritesAreKeptAndEveryReadReportsThem) {
  // Message and tag text reads back in upper case, while command 22's long tag keeps its case and
  // UTF-8. Changing PV units converts range and limits: PT-101's 0 to 200 kPa becomes 0 to 2 bar,
  // its limits -100 and 1000 kPa become -1 and 10 bar, and the 10 kPa span becomes 0.1 bar. The
  // temperature instrument's range in kelvin, 253.15 to 393.15, is -20 to 120 degC, and its span
  // of 10 stays 10 because a span is a difference. Channel 7 holds the HART 5 instrument.
  const WriteCase cases[] = {
      {"message",
       0,
       17,
       hart::MessageRequest("Recalibrated 2025-01-10"),
       {{12, {"Message=RECALIBRATED 2025-01-10"}}}},
      {"tag, descriptor, date",
       1,
       18,
       hart::TagDescriptorDateRequest("ft-202", "Bypass flow", {29, 2, 2024}),
       {{13, {"Tag=FT-202", "Descriptor=BYPASS FLOW", "Date=2024-02-29"}}}},
      {"final assembly number",
       2,
       19,
       hart::FinalAssemblyNumberRequest(424242),
       {{16, {"Final assembly number=424242"}}}},
      {"long tag",
       3,
       22,
       hart::LongTagRequest("LT-104 F\xC3\xBCllstand T-1"),
       {{20, {"Long tag=LT-104 F\xC3\xBCllstand T-1"}}}},
      {"damping", 0, 34, hart::DampingRequest(1.5), {{15, {"Damping=1.5"}}}},
      {"range",
       0,
       35,
       hart::RangeValuesRequest(12, 150, -50, 12),
       {{15,
         {"Range values unit=KPa (unit 12)", "Upper range value=150", "Lower range value=-50"}}}},
      {"range in another unit of the PV's quantity",
       0,
       35,
       hart::RangeValuesRequest(7, 2, 0, 12),
       {{15, {"Range values unit=bar (unit 7)", "Upper range value=2", "Lower range value=0"}}}},
      {"PV units: the range and the limits follow",
       0,
       44,
       hart::PvUnitsRequest(7, 12),
       {{15, {"Range values unit=bar (unit 7)", "Upper range value=2", "Lower range value=0"}},
        {14,
         {"Limits unit=bar (unit 7)", "Upper transducer limit=10", "Lower transducer limit=-1",
          "Minimum span=0.1"}}}},
      {"PV units of a temperature",
       2,
       44,
       hart::PvUnitsRequest(35, 32),
       {{15,
         {"Range values unit=Kelvin (unit 35)", "Upper range value=393.15",
          "Lower range value=253.15"}},
        {14,
         {"Upper transducer limit=1123.15", "Lower transducer limit=73.15", "Minimum span=10"}}}},
      {"message of the HART 5 instrument",
       7,
       17,
       hart::MessageRequest("wet leg refilled"),
       {{12, {"Message=WET LEG REFILLED"}}}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A request the builder refused carries no data worth sending, so the case stops there.
    ASSERT_FALSE(c.request.Refused()) << c.request.refusal;
    // A fresh gateway per case keeps each case clear of earlier writes and of their changed mark.
    Gateway gateway;
    const hart::HartIdentity identity = SelectInstrument(gateway, c.channel);
    const hart::HartReplyCheck written =
        AskInstrument(gateway, identity, c.command, c.request.data);
    EXPECT_EQ(written.responseCode, 0);
    // The accepted write's own reply already carries the changed mark.
    EXPECT_EQ(written.deviceStatus, kChanged);
    EXPECT_EQ(FieldTexts(written), EchoOf(c.command, c.request.data)) << "what was stored";
    for (const Read& read : c.reads) {
      SCOPED_TRACE(testing::Message() << "command " << read.command);
      const hart::HartReplyCheck check = AskInstrument(gateway, identity, read.command);
      EXPECT_EQ(check.responseCode, 0);
      EXPECT_EQ(check.deviceStatus, kChanged);
      // Each later read must show both the mark and the written values.
      ExpectFieldsIn(check, read.fields);
    }
  }
}

// The PV is reported in the unit set, and the loop current does not move for it.
TEST(SimInstrumentWrites, ThePvIsConvertedIntoTheUnitSet) {
  Gateway gateway;
  const hart::HartIdentity identity = SelectInstrument(gateway, 0);
  // The PV as read before the unit change, in kPa.
  const auto before = ValuesOf<hart::DynamicVariables>(AskInstrument(gateway, identity, 3));
  ASSERT_EQ(AskInstrument(gateway, identity, 44, hart::PvUnitsRequest(7, 12).data).responseCode, 0);
  const auto after = ValuesOf<hart::DynamicVariables>(AskInstrument(gateway, identity, 3));
  ASSERT_EQ(before.variables.size(), 4u);
  ASSERT_EQ(after.variables.size(), 4u);
  EXPECT_EQ(after.variables[0].unitCode, 7);
  // 1 bar is 100 kPa, so the PV value divides by 100.
  EXPECT_NEAR(after.variables[0].value, before.variables[0].value / 100, 1e-5) << "kPa to bar";
  // The range is converted along with the unit, so the PV's place in its range, and with it the
  // loop current, stays put. value_or with 0 on one side and -1 on the other makes a missing loop
  // current on either side fail.
  EXPECT_NEAR(after.loopCurrent.value_or(0), before.loopCurrent.value_or(-1), 1e-4);
  EXPECT_EQ(ValuesOf<hart::PrimaryVariable>(AskInstrument(gateway, identity, 1)).pv->unitCode, 7);
  // Slot 0 and slot 246 must both report bar, with classification 65 unchanged.
  const auto slots =
      ValuesOf<hart::DeviceVariables>(AskInstrument(gateway, identity, 9, Bytes({0, 246})));
  ASSERT_EQ(slots.entries.size(), 2u);
  for (const hart::DeviceVariableSlot& slot : slots.entries) {
    EXPECT_EQ(slot.value.unitCode, 7);
    EXPECT_EQ(slot.classification, 65) << "still pressure";
  }
}

// PT-101's sensor: -100 to 1000 kPa, a span of at least 10 kPa; its range 0 to 200 kPa.
TEST(SimInstrumentWrites, TheRangeStaysWithinTheSensorsLimits) {
  // Limits are inclusive: 1000 and -100 kPa, or 10 and -1 bar, are taken, and a reversed 0 to 100
  // is stored as well. An upper value above the upper limit gives 11 (1100 kPa, 10.5 bar), one
  // below the lower limit gives 12. A lower value above the upper limit gives 9, one below the
  // lower limit gives 10, and both values outside give 13. A 5 kPa span under the 10 kPa minimum
  // is stored with 14, equal values are refused with 29, and units 32 and 57 are refused with 28.
  const struct {
    std::uint8_t unit;
    float upper, lower;
    std::uint8_t code;
    bool written;
  } cases[] = {
      {12, 500, 0, 0, true},       {12, 1000, -100, 0, true}, {7, 10, -1, 0, true},
      {12, 0, 100, 0, true},       {12, 1100, 0, 11, false},  {7, 10.5f, 0, 11, false},
      {12, -150, -100, 12, false}, {12, 100, 1100, 9, false}, {12, 100, -150, 10, false},
      {12, 2000, -200, 13, false}, {12, 5, 0, 14, true},      {12, 50, 50, 29, false},
      {32, 100, 0, 28, false},     {57, 100, 0, 28, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "unit " << int{c.unit} << ", " << c.upper << " .. " << c.lower);
    Gateway gateway;
    const hart::HartIdentity identity = SelectInstrument(gateway, 0);
    // Built byte for byte, so every value goes out as given: one unit byte, then upper and lower
    // as four-byte floats.
    const std::string data =
        Bytes({c.unit}) + SingleBytes(c.upper) + SingleBytes(c.lower);  // as an instrument gets it
    const hart::HartReplyCheck reply = AskInstrument(gateway, identity, 35, data);
    EXPECT_EQ(reply.responseCode, c.code);
    // Code 14 is no error for command 35, so the short span counts as written.
    EXPECT_EQ(!hart::IsErrorResponse(35, c.code), c.written);
    // The 11 bytes are code and status plus the unit byte and two four-byte floats (2 + 1 + 4 +
    // 4). A refusal carries the two status bytes alone.
    EXPECT_EQ(reply.byteCount, c.written ? 11 : 2) << "the range set, or nothing";
    EXPECT_EQ(reply.deviceStatus, c.written ? kChanged : 0);
    const auto range = ValuesOf<hart::DeviceInformation>(AskInstrument(gateway, identity, 15));
    // A refused range leaves the starting unit 12, 200 and 0.
    EXPECT_EQ(range.rangeUnitCode, c.written ? c.unit : 12);
    EXPECT_EQ(range.upperRangeValue, c.written ? c.upper : 200);
    EXPECT_EQ(range.lowerRangeValue, c.written ? c.lower : 0);
  }
}

TEST(SimInstrumentWrites, DampingToTheNearestTenthOfASecond) {
  // A value off the tenth is rounded with code 8: 0.25 goes to 0.3, so a tie rounds up, and 7.04
  // goes to 7. Above 60 gives 3 and below 0 gives 4, both leaving the starting 1 s, while 0 and 60
  // themselves are taken.
  const struct {
    float asked;
    std::uint8_t code;
    float set;  // what command 15 then reads; FT-102 starts at 1 s
  } cases[] = {
      {0.5f, 0, 0.5f}, {0, 0, 0},     {60, 0, 60}, {0.25f, 8, 0.3f},
      {7.04f, 8, 7},   {60.5f, 3, 1}, {-1, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    Gateway gateway;
    const hart::HartIdentity identity = SelectInstrument(gateway, 1);
    const hart::HartReplyCheck reply = AskInstrument(gateway, identity, 34, SingleBytes(c.asked));
    EXPECT_EQ(reply.responseCode, c.code);
    // Only an accepted reply, plain or with the rounding warning, carries a damping value to
    // decode.
    if (reply.responseCode == 0 || reply.responseCode == 8) {
      EXPECT_EQ(ValuesOf<hart::DampingValue>(reply).seconds, c.set) << "the damping set";
    }
    // Command 15 must agree with the echo, and after a refusal it still reads 1 s.
    EXPECT_EQ(
        ValuesOf<hart::DeviceInformation>(AskInstrument(gateway, identity, 15)).dampingSeconds,
        c.set);
  }
}

TEST(SimInstrumentWrites, PvUnitsOfTheSameQuantityOnly) {
  const struct {
    int channel;
    std::uint8_t unit;
    std::uint8_t code;
  } cases[] = {
      {0, 237, 0},  // kPa to MPa
      {0, 6, 0},    // to psi
      {0, 32, 12},  // a pressure in degC
      {0, 9, 12},   // no unit
      {2, 33, 0},   // degC to degF
      {2, 7, 12},   // a temperature in bar
      {4, 75, 0},   // kg/min to kg/h
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel + 1 << ", unit " << int{c.unit});
    Gateway gateway;
    const hart::HartIdentity identity = SelectInstrument(gateway, c.channel);
    // The PV unit before the write, which a refused write must leave in place.
    const auto pvUnit = ValuesOf<hart::PrimaryVariable>(AskInstrument(gateway, identity, 1)).pv;
    ASSERT_TRUE(pvUnit);
    EXPECT_EQ(AskInstrument(gateway, identity, 44, Bytes({c.unit})).responseCode, c.code);
    // The unit changes to the one asked only when the write returns 0. Code 12 leaves the old one.
    EXPECT_EQ(ValuesOf<hart::PrimaryVariable>(AskInstrument(gateway, identity, 1)).pv->unitCode,
              c.code == 0 ? c.unit : pvUnit->unitCode);
  }
}

TEST(SimInstrumentWrites, ConfigurationChangedUntilCommand38) {
  for (const int channel : {0, 7}) {  // HART 7, HART 5
    SCOPED_TRACE(testing::Message() << "channel " << channel + 1);
    const bool hart7 = channel == 0;
    Gateway gateway;
    const hart::HartIdentity identity = SelectInstrument(gateway, channel);
    // A fresh instrument starts without the mark.
    EXPECT_EQ(AskInstrument(gateway, identity, 13).deviceStatus, 0);
    // A refused write changes nothing, the mark neither.
    EXPECT_EQ(AskInstrument(gateway, identity, 34, SingleBytes(-1)).deviceStatus, 0);
    EXPECT_EQ(AskInstrument(gateway, identity, 17, hart::MessageRequest("A").data).deviceStatus,
              kChanged);
    // Code 8 still stores the rounded damping, so the mark is set.
    EXPECT_EQ(AskInstrument(gateway, identity, 34, SingleBytes(0.25f)).deviceStatus, kChanged)
        << "a warning is a write done";
    EXPECT_EQ(AskInstrument(gateway, identity, 1).deviceStatus, kChanged);
    // Only the HART 7 instrument takes a counter in command 38. A counter that differs from its
    // own gives 9 and keeps the mark.
    if (hart7) {
      const hart::HartReplyCheck mismatch = AskInstrument(
          gateway, identity, 38, hart::ResetConfigurationChangedRequest(std::uint16_t{7}));
      EXPECT_EQ(mismatch.responseCode, 9) << "not the counter the instrument has";
      EXPECT_EQ(mismatch.deviceStatus, kChanged);
    }
    // The counter is 2, counting the message and the rounded damping but not the refused damping.
    // The HART 5 instrument is sent no counter and returns none.
    const hart::HartReplyCheck reset =
        AskInstrument(gateway, identity, 38,
                      hart::ResetConfigurationChangedRequest(hart7 ? std::optional<std::uint16_t>(2)
                                                                   : std::nullopt));
    EXPECT_EQ(reset.responseCode, 0);
    EXPECT_EQ(reset.deviceStatus, 0);
    EXPECT_EQ(ValuesOf<hart::ConfigurationChangeCounter>(reset).counter,
              hart7 ? std::optional<std::uint16_t>(2) : std::nullopt)
        << "two writes";
    EXPECT_EQ(AskInstrument(gateway, identity, 13).deviceStatus, 0);
    // Command 38 with no data is accepted by both instruments once the mark is clear.
    EXPECT_EQ(AskInstrument(gateway, identity, 38).responseCode, 0) << "again, without data";
  }
}

// "--fault write-protect": LT-108 refuses every write and says why; the others take them. (It
// lacks command 22, a HART 6 command, whatever its protection.)
TEST(SimInstrumentWrites, AWriteProtectedInstrumentRefusesEveryWrite) {
  // ParseOptions is the path the command line takes. SetFault then applies the parsed fault to
  // each fresh gateway.
  const ParsedOptions parsed = ParseOptions({"--fault", "write-protect"});
  ASSERT_EQ(parsed.error, "");
  for (const int channel : {kWriteProtectChannel, 0}) {
    const bool protectedOne = channel == kWriteProtectChannel;
    Gateway gateway;
    SetFault(gateway, parsed.options.fault);
    const hart::HartIdentity identity = SelectInstrument(gateway, channel);
    // The PV unit lets the range and unit writes below use the instrument's own unit, so an
    // unprotected instrument takes them with code 0.
    const auto pv = ValuesOf<hart::PrimaryVariable>(AskInstrument(gateway, identity, 1)).pv;
    ASSERT_TRUE(pv);
    const struct {
      int command;
      std::string data;
    } writes[] = {
        {17, hart::MessageRequest("X").data},
        {18, hart::TagDescriptorDateRequest("X", "X", {1, 1, 2025}).data},
        {19, hart::FinalAssemblyNumberRequest(1).data},
        {22, hart::LongTagRequest("X").data},
        {34, hart::DampingRequest(9).data},
        {35, hart::RangeValuesRequest(pv->unitCode, 100, 0, pv->unitCode).data},
        {44, hart::PvUnitsRequest(pv->unitCode, pv->unitCode).data},
        {38, ""},
    };
    // The tag before the writes. Command 18 writes "X", so the tag changes only on the unprotected
    // instrument.
    const std::vector<std::string> tag = FieldTexts(AskInstrument(gateway, identity, 13));
    ExpectFieldsIn(AskInstrument(gateway, identity, 15),
                   {protectedOne ? "Write protect=yes" : "Write protect=no"});
    for (const auto& w : writes) {
      SCOPED_TRACE(testing::Message() << "channel " << channel + 1 << ", command " << w.command);
      const hart::HartReplyCheck reply = AskInstrument(gateway, identity, w.command, w.data);
      // Protection answers 7 to every write, but command 22 answers 64 because this instrument
      // lacks it, whatever its protection.
      const std::uint8_t code = !protectedOne ? 0 : w.command == 22 ? 64 : 7;
      EXPECT_EQ(reply.responseCode, code);
      EXPECT_EQ(reply.responseWords, hart::UniversalResponseText(w.command, code));
      // On the unprotected instrument command 38 clears the mark the earlier writes set, so its
      // own reply shows 0. It runs last, so no later write sets the mark again.
      EXPECT_EQ(reply.deviceStatus, protectedOne || w.command == 38 ? 0 : kChanged);
    }
    EXPECT_EQ(FieldTexts(AskInstrument(gateway, identity, 13)) == tag, protectedOne);
    // The loop current test is no write.
    EXPECT_EQ(AskInstrument(gateway, identity, 40, hart::FixedCurrentRequest(4).data).responseCode,
              0);
  }
}

TEST(SimInstrumentWrites, WhatAnInstrumentCannotTake) {
  // Every refusal carries no data (a byte count of 2, code and status only) and leaves the mark
  // clear. Code 64 answers a command the instrument lacks, and 5 answers data too short, including
  // a range with only its unit and upper value and one byte of the two-byte counter.
  const struct {
    const char* name;
    int channel;
    int command;
    std::string data;  // sent as it is
    std::uint8_t code;
  } cases[] = {
      {"long tag to HART 5", 7, 22, hart::LongTagRequest("LT-108").data, 64},
      {"the long tag read of HART 5", 7, 20, "", 64},
      {"a message short of its bytes", 0, 17, std::string(23, '\0'), 5},
      {"damping of two bytes", 0, 34, Bytes({0x3F, 0x00}), 5},
      {"a range without its lower value", 0, 35, Bytes({12, 0x42, 0xC8, 0x00, 0x00}), 5},
      {"PV units without the unit", 0, 44, "", 5},
      {"half a configuration change counter", 0, 38, Bytes({0x00}), 5},
      {"a command no instrument has", 0, 36, "", 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gateway gateway;
    const hart::HartIdentity identity = SelectInstrument(gateway, c.channel);
    const hart::HartReplyCheck reply = AskInstrument(gateway, identity, c.command, c.data);
    EXPECT_EQ(reply.responseCode, c.code);
    EXPECT_EQ(reply.byteCount, 2) << "no data";
    EXPECT_EQ(reply.deviceStatus, 0);
  }
}

}  // namespace
}  // namespace kv::sim
