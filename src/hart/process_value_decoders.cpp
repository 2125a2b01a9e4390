// Replies that carry process values: commands 1, 2, 3 and 9.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "codec/big_endian.h"
#include "codec/ieee754_single.h"
#include "hart/code_words.h"
#include "hart/hart_constants.h"
#include "hart/status_words.h"
#include "hart/universal_decoders.h"

namespace kv::hart {
namespace {

// Command 9: up to eight slots of variable code, classification, unit, value and status.
constexpr std::size_t kMaxSlots = 8;
constexpr std::size_t kSlotBytes = 8;
constexpr std::size_t kTimeStampBytes = 4;
// 32 ticks make one millisecond, so 32000 ticks are one second.
constexpr std::uint32_t kTimeStampTicksPerMs = 32;

std::string SlotName(std::size_t slot, const char* what) {
  return "Slot " + std::to_string(slot + 1) + what;
}

// "hh:mm:ss.mmm" of a count of 1/32 ms.
std::string TimeStampText(std::uint32_t ticks) {
  // The fraction of a millisecond is dropped: 115200000 ticks are 3600000 ms, shown as
  // "01:00:00.000".
  const std::uint32_t ms = ticks / kTimeStampTicksPerMs;
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return text;
}

void DecodeSlot(DataFields& data, std::size_t slot, std::string_view bytes,
                DeviceVariables& values) {
  DeviceVariableSlot s;
  s.variableCode = ByteAt(bytes, 0);
  s.classification = ByteAt(bytes, 1);
  // The not-used pattern is tested on the raw bits of the value's four bytes, not on the decoded
  // single.
  s.value = {ByteAt(bytes, 2), SingleAt(bytes, 3), Uint32At(bytes, 3) == kNotUsedBits};
  s.status = ByteAt(bytes, 7);
  data.Add(SlotName(slot, " device variable"), DeviceVariableCodeText(s.variableCode));
  data.Add(SlotName(slot, " classification"), ClassificationText(s.classification));
  data.Add(SlotName(slot, " value"), data.SingleText(bytes.substr(3, kSingleSize)),
           UnitWordsOf(s.value));
  data.Add(SlotName(slot, " status"), DeviceVariableStatusText(s.status));
  values.entries.push_back(s);
}

}  // namespace

UniversalValues DecodePrimaryVariable(DataFields& data) {
  return PrimaryVariable{data.TakeUnitValue("PV")};
}

UniversalValues DecodeLoopCurrentAndPercent(DataFields& data) {
  LoopCurrentAndPercent values;
  values.loopCurrent = data.TakeSingle(kLoopCurrentName, "mA");
  values.percentOfRange = data.TakeSingle("Percent of range", "%");
  return values;
}

UniversalValues DecodeDynamicVariables(DataFields& data) {
  DynamicVariables values;
  values.loopCurrent = data.TakeSingle(kLoopCurrentName, "mA");
  for (std::size_t i = 0; i < kDynamicVariableNames.size(); ++i) {
    // Every instrument has a PV; SV, TV and QV only some, so a reply may end before them.
    if (i > 0 && data.Left() == 0) break;
    // The unit byte is kept so that a variable whose value was cut off still yields its unit code.
    const std::optional<std::uint8_t> unitCode = data.NextByte();
    const auto value = data.TakeUnitValue(kDynamicVariableNames[i]);
    if (!value) {
      values.unitCodeOfCutVariable = unitCode;
      break;
    }
    values.variables.push_back(*value);
  }
  return values;
}

UniversalValues DecodeDeviceVariables(DataFields& data) {
  DeviceVariables values;
  values.extendedStatus = data.TakeByte("Extended device status");
  if (values.extendedStatus)
    data.Add("Extended device status",
             JoinedOrNone(ExtendedDeviceStatusTexts(*values.extendedStatus)));
  // As many slots as were asked for; the time stamp came with HART 7, so a reply without
  // it ends after its slots.
  const std::size_t rest = data.Left();
  // Slots are whole 8-byte runs, at most eight: 22 bytes left give 2 slots and 6 over.
  const std::size_t slots = std::min(kMaxSlots, rest / kSlotBytes);
  const std::size_t after = rest - slots * kSlotBytes;
  // Exactly four bytes after the slots mean a time stamp, and with eight slots any four or more
  // do. For example, 36 bytes give 4 slots and 4 after, which is a time stamp.
  const bool timeStamp =
      after == kTimeStampBytes || (slots == kMaxSlots && after >= kTimeStampBytes);
  // The slot count came from Left, so each 8-byte Take is dereferenced on the assumption that its
  // bytes are there.
  for (std::size_t s = 0; s < slots; ++s)
    DecodeSlot(data, s, *data.Take(kSlotBytes, SlotName(s, "")), values);
  if (timeStamp) {
    const auto bytes = data.Take(kTimeStampBytes, "Time stamp");
    values.timeStamp = Uint32At(*bytes, 0);
    data.Add("Time stamp", TimeStampText(*values.timeStamp));
    return values;
  }
  // A part slot, or no slot at all, is reported by the name of the next slot. With 16 bytes left
  // there are 2 whole slots and nothing over, so no slot is missing.
  if (slots < kMaxSlots && (slots == 0 || after > 0)) data.Missing(SlotName(slots, ""));
  // Reached only without a time stamp, so the stamp is always listed as missing here.
  data.Missing("Time stamp");
  return values;
}

}  // namespace kv::hart
