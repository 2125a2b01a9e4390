// What the replies to the universal commands hold, as values for the code that works with
// them. A field is set only when all its bytes arrived; lists hold the entries that arrived
// whole. Texts are UTF-8 without the blanks (or NULs) that pad their field.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kv::hart {

// A value with its unit code. `notUsed`: the instrument sent 7F A0 00 00 (value is then a NaN).
struct UnitValue {
  std::uint8_t unitCode = 0;
  float value = 0;
  bool notUsed = false;
};

struct PrimaryVariable {  // command 1
  std::optional<UnitValue> pv;
};

struct LoopCurrentAndPercent {       // command 2
  std::optional<float> loopCurrent;  // mA
  std::optional<float> percentOfRange;
};

struct DynamicVariables {            // command 3
  std::optional<float> loopCurrent;  // mA
  std::vector<UnitValue> variables;  // PV, SV, TV, QV: as many as arrived
  // The unit code of the variable after those when the data stopped inside its value: the
  // transparent-mode page still shows that unit.
  std::optional<std::uint8_t> unitCodeOfCutVariable;
};
// The names of command 3's fields, by which the text of each value above is found among them.
inline constexpr const char* kLoopCurrentName = "Loop current";
inline constexpr std::array<const char*, 4> kDynamicVariableNames = {"PV", "SV", "TV", "QV"};

struct LoopConfiguration {  // command 7
  std::optional<std::uint8_t> pollingAddress;
  std::optional<std::uint8_t> loopCurrentMode;  // 0 disabled, 1 enabled
};

struct VariableClassifications {    // command 8
  std::vector<std::uint8_t> codes;  // PV, SV, TV, QV: as many as arrived
};

struct DeviceVariableSlot {
  std::uint8_t variableCode = 0;
  std::uint8_t classification = 0;
  UnitValue value;
  std::uint8_t status = 0;
};

struct DeviceVariables {  // command 9
  std::optional<std::uint8_t> extendedStatus;
  // Not "slots": Qt takes that word for a keyword.
  std::vector<DeviceVariableSlot> entries;
  std::optional<std::uint32_t> timeStamp;  // 1/32 ms since midnight
};

struct Message {  // command 12, and 17: the message as stored
  std::optional<std::string> text;
};

struct TagDescriptorDate {  // command 13, and 18: as stored
  std::optional<std::string> tag;
  std::optional<std::string> descriptor;
  std::optional<std::uint8_t> day;
  std::optional<std::uint8_t> month;
  std::optional<int> year;  // the byte + 1900
};

struct TransducerInformation {  // command 14
  std::optional<std::uint32_t> serialNumber;
  std::optional<std::uint8_t> unitCode;  // of the limits and the minimum span
  std::optional<float> upperLimit;
  std::optional<float> lowerLimit;
  std::optional<float> minimumSpan;
};

struct DeviceInformation {  // command 15
  std::optional<std::uint8_t> alarmSelection;
  std::optional<std::uint8_t> transferFunction;
  std::optional<std::uint8_t> rangeUnitCode;
  std::optional<float> upperRangeValue;
  std::optional<float> lowerRangeValue;
  std::optional<float> dampingSeconds;
  std::optional<std::uint8_t> writeProtect;
  std::optional<std::uint8_t> reserved;  // 250
  std::optional<std::uint8_t> analogChannelFlags;
};

struct FinalAssemblyNumber {  // command 16, and 19: as stored
  std::optional<std::uint32_t> number;
};

struct LongTag {  // command 20, and 22: as stored
  std::optional<std::string> text;
};

struct DampingValue {  // command 34: the damping actually set
  std::optional<float> seconds;
};

struct RangeValues {  // command 35: the range as set, upper first as sent
  std::optional<std::uint8_t> unitCode;
  std::optional<float> upper;
  std::optional<float> lower;
};

struct ConfigurationChangeCounter {  // command 38: HART 7 only; before it the reply has no data
  std::optional<std::uint16_t> counter;
};

struct FixedCurrent {  // command 40: the loop current actually set, mA; 0: fixed mode left
  std::optional<float> milliamperes;
};

struct PvUnits {  // command 44: the units code set
  std::optional<std::uint8_t> unitCode;
};

struct AdditionalStatus {      // command 48
  std::string deviceSpecific;  // bytes 0-5: all six or none
  std::optional<std::uint8_t> extendedStatus;
  std::optional<std::uint8_t> operatingMode;
  std::array<std::optional<std::uint8_t>, 4> standardized;  // standardized status 0..3
  std::optional<std::uint8_t> analogSaturated;
  std::optional<std::uint8_t> analogFixed;
  std::string moreDeviceSpecific;  // bytes 14-24: as many as arrived
};

using UniversalValues =
    std::variant<std::monostate, PrimaryVariable, LoopCurrentAndPercent, DynamicVariables,
                 LoopConfiguration, VariableClassifications, DeviceVariables, Message,
                 TagDescriptorDate, TransducerInformation, DeviceInformation, FinalAssemblyNumber,
                 LongTag, DampingValue, RangeValues, ConfigurationChangeCounter, FixedCurrent,
                 PvUnits, AdditionalStatus>;

}  // namespace kv::hart
