// The instruments behind the channels answer the universal commands with data of their own,
// read back as a master reads it: request by the command table, reply through the window's
// reply check. Expected values are written out as the plant's documents would give them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "instrument_exchange.h"
#include "sim/gateway.h"

namespace kv::sim {
namespace {

using test::AskInstrument;
using test::Bytes;
using test::FieldTexts;
using test::SelectInstrument;
using test::ValuesOf;

// The response code expected for any command an instrument lacks; those rows expect a byte count
// of 2, the status bytes alone.
constexpr std::uint8_t kNotImplemented = 64;

struct StaticCase {
  int channel;  // 0-based
  int command;
  std::string request;
  // The response code that the reply check must decode.
  std::uint8_t responseCode;
  std::uint8_t byteCount;           // status bytes included
  std::vector<std::string> fields;  // every field of the reply, in order
};

// The decoded fields of an all-clear command 48 reply from a HART 7 instrument, whose byte count
// is 27.
const std::vector<std::string> kAllClearStatus = {
    "Device-specific status=00 00 00 00 00 00",
    "Extended device status=none",
    "Device operating mode=0",
    "Standardized status 0=none",
    "Standardized status 1=none",
    "Analog channel saturated=none",
    "Standardized status 2=none",
    "Standardized status 3=none",
    "Analog channel fixed=none",
    "More device-specific status=00 00 00 00 00 00 00 00 00 00 00",
};

TEST(SimUniversalCommands, EachInstrumentAnswersWithItsOwnData) {
  // The command 48 rows show three cases. An empty request, or 25 zero bytes, gets response code
  // 0. A request with one non-zero byte gets 14, yet still carries the full all-clear status.
  // Channel 8 answers with only 8 bytes. Command 9 with no variable codes gets response code 5.
  const StaticCase cases[] = {
      // Tags, descriptors and dates of all eight.
      {0, 13, "", 0, 23, {"Tag=PT-101", "Descriptor=INLET PRESSURE", "Date=2024-03-12"}},
      {1, 13, "", 0, 23, {"Tag=FT-102", "Descriptor=DISCHARGE FLOW", "Date=2024-03-12"}},
      {2, 13, "", 0, 23, {"Tag=TT-103", "Descriptor=REACTOR JACKET", "Date=2023-06-05"}},
      {3, 13, "", 0, 23, {"Tag=LT-104", "Descriptor=TANK T-1 LEVEL", "Date=2023-09-20"}},
      {4, 13, "", 0, 23, {"Tag=FT-105", "Descriptor=FEED MASS FLOW", "Date=2022-11-14"}},
      {5, 13, "", 0, 23, {"Tag=FT-106", "Descriptor=COOLING WATER", "Date=2024-02-02"}},
      {6, 13, "", 0, 23, {"Tag=PT-107", "Descriptor=HYDRAULIC UNIT", "Date=2024-04-30"}},
      {7, 13, "", 0, 23, {"Tag=LT-108", "Descriptor=TANK T-2 LEVEL", "Date=2009-08-17"}},
      // Device information: range, alarm, damping.
      {0,
       15,
       "",
       0,
       20,
       {"Alarm selection=high", "Transfer function=linear", "Range values unit=KPa (unit 12)",
        "Upper range value=200", "Lower range value=0", "Damping=0.5", "Write protect=no",
        "Reserved=250", "Analog channel flags=00"}},
      {2,
       15,
       "",
       0,
       20,
       {"Alarm selection=low", "Transfer function=linear", "Range values unit=℃ (unit 32)",
        "Upper range value=120", "Lower range value=-20", "Damping=2", "Write protect=no",
        "Reserved=250", "Analog channel flags=00"}},
      {7,
       15,
       "",
       0,
       20,
       {"Alarm selection=high", "Transfer function=linear", "Range values unit=mbar (unit 8)",
        "Upper range value=50", "Lower range value=-50", "Damping=4", "Write protect=no",
        "Reserved=250", "Analog channel flags=00"}},
      // Transducer limits around the range.
      {0,
       14,
       "",
       0,
       18,
       {"Transducer serial number=310101", "Limits unit=KPa (unit 12)",
        "Upper transducer limit=1000", "Lower transducer limit=-100", "Minimum span=10"}},
      {2,
       14,
       "",
       0,
       18,
       {"Transducer serial number=310103", "Limits unit=℃ (unit 32)", "Upper transducer limit=850",
        "Lower transducer limit=-200", "Minimum span=10"}},
      {6,
       14,
       "",
       0,
       18,
       {"Transducer serial number=310107", "Limits unit=MPa (unit 237)",
        "Upper transducer limit=40", "Lower transducer limit=-0.1", "Minimum span=0.4"}},
      // Final assembly number, long tag (Latin-1: "Ø" is one byte), message.
      {0, 16, "", 0, 5, {"Final assembly number=100101"}},
      {7, 16, "", 0, 5, {"Final assembly number=100108"}},
      {0, 20, "", 0, 34, {"Long tag=PT-101 inlet pressure, pump 1"}},
      {5, 20, "", 0, 34, {"Long tag=FT-106 cooling water, Ø 50 mm"}},
      {0, 12, "", 0, 26, {"Message=PUMP 1 SUCTION, GAUGE 0-200 KPA"}},
      {7, 12, "", 0, 26, {"Message=DP LEVEL, WET LEG, TANK T-2"}},
      // Loop configuration and the classifications that go with the units.
      {0, 7, "", 0, 4, {"Polling address=0", "Loop current mode=enabled"}},
      {0,
       8,
       "",
       0,
       6,
       {"PV classification=pressure", "SV classification=temperature", "TV classification=pressure",
        "QV classification=not classified"}},
      {3,
       8,
       "",
       0,
       6,
       {"PV classification=length", "SV classification=temperature", "TV classification=volume",
        "QV classification=not classified"}},
      {4,
       8,
       "",
       0,
       6,
       {"PV classification=mass flow", "SV classification=mass per volume",
        "TV classification=temperature", "QV classification=not classified"}},
      // Additional status: all clear; the status bytes a master read last are matched.
      {0, 48, "", 0, 27, kAllClearStatus},
      {4, 48, std::string(25, '\0'), 0, 27, kAllClearStatus},
      {4, 48, Bytes({0x00, 0x00, 0x01}), 14, 27, kAllClearStatus},
      // The HART 5 instrument: a short command 48, and no 7, 9 or 20.
      {7, 48, "", 0, 8, {"Device-specific status=00 00 00 00 00 00"}},
      {7, 48, Bytes({0x01}), 0, 8, {"Device-specific status=00 00 00 00 00 00"}},
      {7, 7, "", kNotImplemented, 2, {}},
      {7, 9, Bytes({0x00}), kNotImplemented, 2, {}},
      {7, 20, "", kNotImplemented, 2, {}},
      // Commands no instrument has.
      {0, 33, "", kNotImplemented, 2, {}},
      {3, 128, Bytes({0x01, 0x02}), kNotImplemented, 2, {}},
      // Command 9 names at least one device variable.
      {1, 9, "", 5, 2, {}},
  };
  for (const StaticCase& c : cases) {
    // The trace shows channels numbered from 1, while the table and SelectInstrument count from 0.
    SCOPED_TRACE(testing::Message() << "channel " << c.channel + 1 << ", command " << c.command
                                    << ", " << c.request.size() << " request bytes");
    Gateway gateway;
    // A fresh gateway per row. The instrument is selected first, and its identity is used to
    // address the command.
    const hart::HartIdentity identity = SelectInstrument(gateway, c.channel);
    const hart::HartReplyCheck check = AskInstrument(gateway, identity, c.command, c.request);
    EXPECT_EQ(check.responseCode, c.responseCode);
    // Every row expects a device status of 0, including the rows that expect an error response
    // code.
    EXPECT_EQ(check.deviceStatus, 0);
    EXPECT_EQ(check.byteCount, c.byteCount);
    // All decoded fields are compared as text, in order, so a missing or extra field fails the
    // row.
    EXPECT_EQ(FieldTexts(check), c.fields);
  }
}

// The primary variable's range and unit, from the instruments' data sheets.
struct Range {
  // The unit code that both command 15 and command 14 must report for this channel.
  std::uint8_t unit;
  float low, high;
};
// One entry per channel, in order 1 to 8, indexed by the 0-based channel number.
constexpr Range kRanges[] = {
    {12, 0, 200}, {19, 0, 50},  {32, -20, 120}, {45, 0, 10},
    {74, 0, 600}, {17, 0, 100}, {237, 0, 10},   {8, -50, 50},
};

TEST(SimUniversalCommands, ThePrimaryVariableLiesInItsRangeAndCommand2FollowsIt) {
  // The loop bound of 8 matches the number of entries in kRanges.
  for (int channel = 0; channel < 8; ++channel) {
    const Range& range = kRanges[channel];
    Gateway gateway;
    const hart::HartIdentity identity = SelectInstrument(gateway, channel);
    const auto info = ValuesOf<hart::DeviceInformation>(AskInstrument(gateway, identity, 15));
    EXPECT_EQ(info.rangeUnitCode, range.unit) << "channel " << channel + 1;
    EXPECT_EQ(info.lowerRangeValue, range.low) << "channel " << channel + 1;
    EXPECT_EQ(info.upperRangeValue, range.high) << "channel " << channel + 1;
    const auto limits = ValuesOf<hart::TransducerInformation>(AskInstrument(gateway, identity, 14));
    EXPECT_EQ(limits.unitCode, range.unit) << "channel " << channel + 1;
    // value_or(NAN) makes a missing limit fail, because every comparison with NaN is false.
    EXPECT_LE(limits.lowerLimit.value_or(NAN), range.low) << "channel " << channel + 1;
    EXPECT_GE(limits.upperLimit.value_or(NAN), range.high) << "channel " << channel + 1;

    // Five moments, including 0 and the shared 37.25 s; each is passed to all three commands so
    // their values can be compared exactly.
    for (double seconds : {0.0, 37.25, 95.5, 333.0, 1000.0}) {
      SCOPED_TRACE(testing::Message() << "channel " << channel + 1 << " at " << seconds << " s");
      const auto pv =
          ValuesOf<hart::PrimaryVariable>(AskInstrument(gateway, identity, 1, {}, seconds)).pv;
      const auto current =
          ValuesOf<hart::LoopCurrentAndPercent>(AskInstrument(gateway, identity, 2, {}, seconds));
      const auto dynamic =
          ValuesOf<hart::DynamicVariables>(AskInstrument(gateway, identity, 3, {}, seconds));
      // This ASSERT ends the whole test at the first channel and moment with a missing value,
      // rather than skipping just that case.
      ASSERT_TRUE(pv && current.loopCurrent && current.percentOfRange && dynamic.loopCurrent &&
                  !dynamic.variables.empty());
      EXPECT_EQ(pv->unitCode, range.unit);
      EXPECT_GE(pv->value, range.low);
      EXPECT_LE(pv->value, range.high);
      EXPECT_EQ(dynamic.variables[0].unitCode, pv->unitCode) << "commands 1 and 3 agree";
      EXPECT_EQ(dynamic.variables[0].value, pv->value) << "commands 1 and 3 agree";

      // For example, channel 1 ranges from 0 to 200; a PV of 50 gives 25 %, and the loop current
      // must then be 4 + 16 × 0.25 = 8 mA.
      const float percent = (pv->value - range.low) / (range.high - range.low) * 100;
      EXPECT_NEAR(*current.percentOfRange, percent, 1e-3);
      EXPECT_NEAR(*current.loopCurrent, 4 + 16 * percent / 100, 1e-4);
      EXPECT_NEAR(*current.loopCurrent, *dynamic.loopCurrent, 1e-4) << "commands 2 and 3 agree";
    }
  }
}

// What one command 9 slot must decode to, and where its value must come from in the command 3
// reply.
struct SlotExpectation {
  std::uint8_t code, classification, unit;
  int fromCommand3;  // -1 loop current, 0..3 PV..QV, 4 not used
  std::uint8_t status;
};

TEST(SimUniversalCommands, Command9ReadsTheDeviceVariablesAskedFor) {
  // These two constants name the -1 and 4 used in fromCommand3.
  constexpr int kCurrent = -1, kNone = 4;
  // Row one reads codes 0 to 3 on channel 1; each slot has status 0xC0 and the same value as PV to
  // QV. Row two shows code 246 reading as PV, 249 as QV and 245 as the loop current, while codes 4
  // and 0x7F read as not used, with unit 250 and status 0x30.
  const struct {
    std::string codes;
    std::vector<SlotExpectation> slots;
  } cases[] = {
      {Bytes({0, 1, 2, 3}),
       {{0, 65, 12, 0, 0xC0}, {1, 64, 32, 1, 0xC0}, {2, 65, 7, 2, 0xC0}, {3, 0, 57, 3, 0xC0}}},
      // Codes the instrument lacks read as "not used", bad and constant; the shared codes name
      // the dynamic variables and the loop current.
      {Bytes({4, 246, 245, 249, 0x7F}),
       {{4, 0, 250, kNone, 0x30},
        {246, 65, 12, 0, 0xC0},
        {245, 84, 39, kCurrent, 0xC0},
        {249, 0, 57, 3, 0xC0},
        {0x7F, 0, 250, kNone, 0x30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::Hex(c.codes));
    Gateway gateway;
    // Both rows address channel 1's instrument.
    const hart::HartIdentity identity = SelectInstrument(gateway, 0);
    const hart::HartReplyCheck check = AskInstrument(gateway, identity, 9, c.codes);
    EXPECT_EQ(check.responseCode, 0);
    // Command 3 is read at the same default moment as command 9, so the two values can be compared
    // with plain equality.
    const auto dynamic = ValuesOf<hart::DynamicVariables>(AskInstrument(gateway, identity, 3));
    const auto read = ValuesOf<hart::DeviceVariables>(check);
    EXPECT_EQ(read.extendedStatus, 0);
    // 37.25 s is 37,250 ms, and at 32 ticks per millisecond that is 1,192,000.
    EXPECT_EQ(read.timeStamp, 1192000u) << "37.25 s in 1/32 ms";
    ASSERT_EQ(read.entries.size(), c.slots.size());
    ASSERT_EQ(dynamic.variables.size(), 4u);
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
      SCOPED_TRACE(i);
      const SlotExpectation& want = c.slots[i];
      const hart::DeviceVariableSlot& got = read.entries[i];
      EXPECT_EQ(got.variableCode, want.code);
      EXPECT_EQ(got.classification, want.classification);
      EXPECT_EQ(got.value.unitCode, want.unit);
      EXPECT_EQ(got.status, want.status);
      // Only slots expected as kNone may carry the not-used flag.
      EXPECT_EQ(got.value.notUsed, want.fromCommand3 == kNone);
      if (want.fromCommand3 == kCurrent) {
        EXPECT_EQ(got.value.value, *dynamic.loopCurrent);
      } else if (want.fromCommand3 < kNone) {
        EXPECT_EQ(got.value.value, dynamic.variables[want.fromCommand3].value);
      }
    }
  }
}

TEST(SimUniversalCommands, OnlyTheAddressedInstrumentAnswersAnIntactRequest) {
  Gateway gateway;
  // The second instrument is selected first and then the first. The rows show that after this,
  // only the last-selected instrument answers.
  const hart::HartIdentity second = SelectInstrument(gateway, 1);
  const hart::HartIdentity first = SelectInstrument(gateway, 0);
  std::string badChecksum = test::UniversalRequest(first, 13);
  // Flipping bit 0x40 of the final byte damages the checksum, so an otherwise correct request must
  // go unanswered.
  badChecksum.back() = static_cast<char>(badChecksum.back() ^ 0x40);
  hart::HartIdentity otherMaker = first;
  // Changing the lowest bit of the manufacturer ID gives a long address that matches no
  // instrument.
  otherMaker.manufacturerId ^= 0x01;
  const struct {
    const char* name;
    std::string request;
    bool answered;
  } cases[] = {
      {"to the selected instrument", test::UniversalRequest(first, 13), true},
      {"as the secondary master", hart::LongCommandFrame(6, false, first, 15), true},
      {"to the instrument of another channel", test::UniversalRequest(second, 13), false},
      {"command 48 to another channel", test::UniversalRequest(second, 48), false},
      {"to another manufacturer's address", test::UniversalRequest(otherMaker, 15), false},
      {"bad checksum", badChecksum, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // has_value tells silence apart from any reply, even an error reply. Each request must behave
    // the same over serial and TCP.
    EXPECT_EQ(gateway.Handle(c.request, Transport::Serial, test::kMoment).has_value(), c.answered);
    EXPECT_EQ(gateway.Handle(c.request, Transport::Tcp, test::kMoment).has_value(), c.answered);
  }
}

}  // namespace
}  // namespace kv::sim
