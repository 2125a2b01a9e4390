// The typed values of the universal commands' replies, for the code that works with them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hart/reply_check.h"
#include "universal_frames.h"

namespace kv::hart {
namespace {

// Returns the typed values when the check decoded the reply as Values. Otherwise it records a
// non-fatal failure and returns a default Values, so the caller's expectations fail on defaults
// instead of std::get throwing.
template <typename Values>
Values ValuesOf(const std::string& rx, int command) {
  const HartReplyCheck check = CheckHartReply(rx, command);
  EXPECT_TRUE(check.universal.has_value()) << "command " << command;
  if (!check.universal) return {};
  EXPECT_TRUE(std::holds_alternative<Values>(check.universal->values)) << "command " << command;
  if (!std::holds_alternative<Values>(check.universal->values)) return {};
  return std::get<Values>(check.universal->values);
}

// The exact float comparison works because every expected value here is exactly representable. The
// ASSERT returns only from this helper, not from the calling test.
void ExpectUnitValue(const std::optional<UnitValue>& got, int unit, float value) {
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->unitCode, unit);
  EXPECT_EQ(got->value, value);
  EXPECT_FALSE(got->notUsed);
}

TEST(UniversalValues, ProcessValuesOfCommands1To3) {
  ExpectUnitValue(ValuesOf<PrimaryVariable>(test::kCommand1, 1).pv, 7, 1.5f);

  const auto current = ValuesOf<LoopCurrentAndPercent>(test::kCommand2, 2);
  EXPECT_EQ(current.loopCurrent, 12.0f);
  EXPECT_EQ(current.percentOfRange, 50.0f);

  const auto dynamic = ValuesOf<DynamicVariables>(test::kCommand3, 3);
  EXPECT_EQ(dynamic.loopCurrent, 4.0f);
  // The SV is present although the instrument does not use it, so two entries are expected.
  ASSERT_EQ(dynamic.variables.size(), 2u);
  ExpectUnitValue(dynamic.variables[0], 32, 100.0f);
  EXPECT_EQ(dynamic.variables[1].unitCode, 57);
  // A variable marked not used keeps its unit code and has NaN as its value.
  EXPECT_TRUE(dynamic.variables[1].notUsed);
  EXPECT_TRUE(std::isnan(dynamic.variables[1].value));
}

// The transparent-mode page shows the unit of a variable whose value was cut short.
TEST(UniversalValues, Command3KeepsTheUnitOfAVariableCutInsideItsValue) {
  // 4 mA, PV 100 in unit 32, SV 1.1 in unit 57
  const std::string data =
      test::Bytes({0x40, 0x80, 0x00, 0x00, 32, 0x42, 0xC8, 0x00, 0x00, 57, 0x3F, 0x8C, 0xCC, 0xCD});
  // The data is 4 bytes of loop current, then for each variable 1 unit byte and 4 value bytes. A
  // cut after a unit byte but before its value ends keeps that unit: 5 to 8 bytes give unit 32 and
  // 10 to 13 give unit 57. Lengths of 9 and 14 end on a whole variable and leave no cut unit.
  const struct {
    std::size_t length;
    std::size_t variables;
    std::optional<int> cutUnit;
  } cases[] = {{3, 0, std::nullopt}, {4, 0, std::nullopt}, {5, 0, 32},  {8, 0, 32},
               {9, 1, std::nullopt}, {10, 1, 57},          {13, 1, 57}, {14, 2, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes");
    // Only data is decoded here, with no frame around it, so the lengths count data bytes alone.
    const auto reply = DecodeUniversalReply(3, std::string_view(data).substr(0, c.length));
    ASSERT_TRUE(reply.has_value());
    const auto& values = std::get<DynamicVariables>(reply->values);
    EXPECT_EQ(values.variables.size(), c.variables);
    EXPECT_EQ(values.unitCodeOfCutVariable, c.cutUnit);
  }
}

TEST(UniversalValues, SlotsAndTimeStampOfCommand9) {
  const auto values = ValuesOf<DeviceVariables>(test::kCommand9, 9);
  EXPECT_EQ(values.extendedStatus, 0);
  // The test reply holds two slots followed by a time stamp.
  ASSERT_EQ(values.entries.size(), 2u);
  const struct {
    int code, classification, unit;
    float value;
    int status;
  } slots[] = {{0, 65, 7, 1.5f, 0xC0}, {246, 64, 32, -40.0f, 0x58}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "slot " << i + 1);
    EXPECT_EQ(values.entries[i].variableCode, slots[i].code);
    EXPECT_EQ(values.entries[i].classification, slots[i].classification);
    ExpectUnitValue(values.entries[i].value, slots[i].unit, slots[i].value);
    EXPECT_EQ(values.entries[i].status, slots[i].status);
  }
  // 01:02:03.125 is 3,723,125 ms, 32 counts each.
  EXPECT_EQ(values.timeStamp, 119140000u);

  // The truncated reply keeps its one whole slot and drops the time stamp, while its extended
  // status still decodes.
  const auto truncated = ValuesOf<DeviceVariables>(test::kCommand9Truncated, 9);
  EXPECT_EQ(truncated.extendedStatus, 0x09);
  EXPECT_EQ(truncated.entries.size(), 1u);
  EXPECT_FALSE(truncated.timeStamp.has_value());
}

TEST(UniversalValues, SettingsAndTextsOfTheDevice) {
  const auto loop = ValuesOf<LoopConfiguration>(test::kCommand7, 7);
  EXPECT_EQ(loop.pollingAddress, 0);
  EXPECT_EQ(loop.loopCurrentMode, 1);

  EXPECT_EQ(ValuesOf<VariableClassifications>(test::kCommand8, 8).codes,
            (std::vector<std::uint8_t>{65, 64, 0, 250}));
  EXPECT_EQ(ValuesOf<Message>(test::kCommand12, 12).text, "CALIBRATED 2024-03-15 BY KV");

  const auto tag = ValuesOf<TagDescriptorDate>(test::kCommand13, 13);
  EXPECT_EQ(tag.tag, "PT-101");
  EXPECT_EQ(tag.descriptor, "BOILER FEED");
  EXPECT_EQ(tag.day, 15);
  EXPECT_EQ(tag.month, 3);
  EXPECT_EQ(tag.year, 2024);

  const auto transducer = ValuesOf<TransducerInformation>(test::kCommand14, 14);
  EXPECT_EQ(transducer.serialNumber, 123456u);
  EXPECT_EQ(transducer.unitCode, 7);
  EXPECT_EQ(transducer.upperLimit, 250.0f);
  EXPECT_EQ(transducer.lowerLimit, -1.0f);
  EXPECT_EQ(transducer.minimumSpan, 2.0f);

  const auto device = ValuesOf<DeviceInformation>(test::kCommand15, 15);
  EXPECT_EQ(device.alarmSelection, 0);
  EXPECT_EQ(device.transferFunction, 1);
  EXPECT_EQ(device.rangeUnitCode, 7);
  EXPECT_EQ(device.upperRangeValue, 100.0f);
  EXPECT_EQ(device.lowerRangeValue, 0.0f);
  EXPECT_EQ(device.dampingSeconds, 0.5f);
  EXPECT_EQ(device.writeProtect, 0);
  EXPECT_EQ(device.reserved, 250);
  EXPECT_EQ(device.analogChannelFlags, 1);

  EXPECT_EQ(ValuesOf<FinalAssemblyNumber>(test::kCommand16, 16).number, 12345u);
  EXPECT_EQ(ValuesOf<LongTag>(test::kCommand20, 20).text, "D\u00FCsenstock FT-4711");
}

// The fields are optionals, so each one that did not arrive whole converts to false.
// upperRangeValue, the last complete field, still compares equal to its value.
TEST(UniversalValues, AFieldCutShortIsNotSet) {
  const auto device = ValuesOf<DeviceInformation>(test::kCommand15.substr(0, 5 + 8 + 2 + 8), 15);
  EXPECT_EQ(device.upperRangeValue, 100.0f);
  EXPECT_FALSE(device.lowerRangeValue || device.dampingSeconds || device.writeProtect ||
               device.reserved || device.analogChannelFlags);
  // With a byte count that is too small, only the tag is read, and the descriptor and date stay
  // unset.
  const auto tag = ValuesOf<TagDescriptorDate>(test::kCommand13CountTooSmall, 13);
  EXPECT_EQ(tag.tag, "PT-101");
  EXPECT_FALSE(tag.descriptor || tag.day || tag.month || tag.year);
}

TEST(UniversalValues, AdditionalStatusOfHart7AndHart5) {
  const auto full = ValuesOf<AdditionalStatus>(test::kCommand48, 48);
  EXPECT_EQ(full.deviceSpecific, test::Bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x80}));
  EXPECT_EQ(full.extendedStatus, 0x01);
  EXPECT_EQ(full.operatingMode, 0);
  EXPECT_EQ(full.standardized[0], 0x41);
  EXPECT_EQ(full.standardized[1], 0);
  EXPECT_EQ(full.standardized[2], 0);
  EXPECT_EQ(full.standardized[3], 0);
  EXPECT_EQ(full.analogSaturated, 0x01);
  EXPECT_EQ(full.analogFixed, 0);
  // The bytes after the analog channel flags are kept as they came, eleven of them here.
  EXPECT_EQ(full.moreDeviceSpecific, std::string(10, '\0') + '\x5A');

  // A 6-byte reply sets only the device-specific status; the later fields stay unset and
  // moreDeviceSpecific stays empty.
  const auto hart5 = ValuesOf<AdditionalStatus>(test::kCommand48Hart5, 48);
  EXPECT_EQ(hart5.deviceSpecific, test::Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x80}));
  EXPECT_FALSE(hart5.extendedStatus || hart5.operatingMode || hart5.standardized[0] ||
               hart5.analogSaturated || hart5.analogFixed);
  EXPECT_TRUE(hart5.moreDeviceSpecific.empty());
}

// UniversalField keeps number and unit apart, whereas the display field joins them with a space,
// as in "100 bar (unit 7)". A field that names a unit carries it as its value with an empty unit.
TEST(UniversalValues, FieldsKeepValueAndUnitApart) {
  const HartReplyCheck check = CheckHartReply(test::kCommand15, 15);
  ASSERT_TRUE(check.universal.has_value());
  std::vector<std::vector<std::string>> fields;
  for (const UniversalField& f : check.universal->fields)
    fields.push_back({f.name, f.value, f.unit});
  const std::vector<std::vector<std::string>> expected = {
      {"Alarm selection", "high", ""},
      {"Transfer function", "square root", ""},
      {"Range values unit", "bar (unit 7)", ""},
      {"Upper range value", "100", "bar (unit 7)"},
      {"Lower range value", "0", "bar (unit 7)"},
      {"Damping", "0.5", "s"},
      {"Write protect", "no", ""},
      {"Reserved", "250", ""},
      {"Analog channel flags", "01", ""},
  };
  EXPECT_EQ(fields, expected);
  // A complete reply leaves nothing missing and no bytes over.
  EXPECT_TRUE(check.universal->missing.empty());
  EXPECT_EQ(check.universal->extraBytes, 0u);
}

}  // namespace
}  // namespace kv::hart
