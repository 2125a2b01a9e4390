// Replies that carry the device's settings and texts: commands 7, 8, 12, 13, 14, 15, 16, 20,
// and the writes that answer with what they stored (17, 18, 19, 22).
#include <array>
#include <cstdio>

#include "codec/big_endian.h"
#include "codec/hex_display.h"
#include "hart/code_words.h"
#include "hart/field_sizes.h"
#include "hart/latin1_text.h"
#include "hart/packed_ascii.h"
#include "hart/universal_decoders.h"

namespace kv::hart {
namespace {

// A packed ASCII field without the blanks that pad it, added as a field.
std::optional<std::string> PackedText(DataFields& data, std::size_t bytes, std::string_view name) {
  const auto packed = data.Take(bytes, name);
  if (!packed) return std::nullopt;
  std::string text = UnpackAscii(*packed);
  // For an all-blank text, find_last_not_of gives npos, and npos + 1 wraps to 0, so erase empties
  // the string.
  text.erase(text.find_last_not_of(' ') + 1);
  data.Add(name, text);
  return text;
}

// A one-byte code, added as a field in the words of its table.
std::optional<std::uint8_t> CodeField(DataFields& data, std::string_view name,
                                      std::string (*words)(std::uint8_t)) {
  const auto code = data.TakeByte(name);
  // Only a code that arrived gets a field; TakeByte has already recorded a missing one.
  if (code) data.Add(name, words(*code));
  return code;
}

std::optional<std::uint8_t> NumberField(DataFields& data, std::string_view name) {
  const auto number = data.TakeByte(name);
  // Shown in plain decimal: byte 0x05 gives "5".
  if (number) data.Add(name, std::to_string(*number));
  return number;
}

}  // namespace

UniversalValues DecodeLoopConfiguration(DataFields& data) {
  LoopConfiguration values;
  values.pollingAddress = NumberField(data, "Polling address");
  values.loopCurrentMode = CodeField(data, "Loop current mode", LoopCurrentModeText);
  return values;
}

UniversalValues DecodeVariableClassifications(DataFields& data) {
  VariableClassifications values;
  for (const char* name :
       {"PV classification", "SV classification", "TV classification", "QV classification"})
    if (const auto code = CodeField(data, name, ClassificationText)) values.codes.push_back(*code);
  return values;
}

UniversalValues DecodeMessage(DataFields& data) {
  // The message stays empty unless all 24 bytes arrived.
  return Message{PackedText(data, kMessageBytes, "Message")};
}

UniversalValues DecodeTagDescriptorDate(DataFields& data) {
  TagDescriptorDate values;
  values.tag = PackedText(data, kTagBytes, "Tag");
  values.descriptor = PackedText(data, kDescriptorBytes, "Descriptor");
  if (const auto date = data.Take(kDateBytes, "Date")) {
    values.day = ByteAt(*date, 0);
    values.month = ByteAt(*date, 1);
    // The year byte counts from kYearBase, so its 0..255 range covers kYearBase to kYearBase +
    // 255.
    values.year = kYearBase + ByteAt(*date, 2);
    // Sixteen bytes hold the longest text: four year digits, two dashes, up to three digits each
    // for day and month (%02u only pads), and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", *values.year, unsigned{*values.month},
                  unsigned{*values.day});
    data.Add("Date", text);
  }
  return values;
}

UniversalValues DecodeTransducerInformation(DataFields& data) {
  TransducerInformation values;
  values.serialNumber = data.TakeUint24("Transducer serial number");
  // TakeUint24 adds no field, so the number is added here as decimal text.
  if (values.serialNumber)
    data.Add("Transducer serial number", std::to_string(*values.serialNumber));
  // The unit code is read first, and its words go to all three limits. If the code is missing, the
  // reader has ended, and the three limits are recorded as missing too.
  values.unitCode = data.TakeUnitCode("Limits unit");
  values.upperLimit = data.TakeSingle("Upper transducer limit", UnitWordsOf(values.unitCode));
  values.lowerLimit = data.TakeSingle("Lower transducer limit", UnitWordsOf(values.unitCode));
  values.minimumSpan = data.TakeSingle("Minimum span", UnitWordsOf(values.unitCode));
  return values;
}

UniversalValues DecodeDeviceInformation(DataFields& data) {
  DeviceInformation values;
  values.alarmSelection = CodeField(data, "Alarm selection", AlarmSelectionText);
  values.transferFunction = CodeField(data, "Transfer function", TransferFunctionText);
  // The range block is read by the shared TakeRangeValues, which also serves command 35.
  const RangeValues range = TakeRangeValues(data);
  values.rangeUnitCode = range.unitCode;
  values.upperRangeValue = range.upper;
  values.lowerRangeValue = range.lower;
  values.dampingSeconds = data.TakeSingle("Damping", "s");
  values.writeProtect = CodeField(data, "Write protect", WriteProtectText);
  values.reserved = NumberField(data, "Reserved");
  values.analogChannelFlags = data.TakeByte("Analog channel flags");
  // The flags byte is shown through ByteToHex, not in decimal like the reserved byte before it.
  if (values.analogChannelFlags)
    data.Add("Analog channel flags", ByteToHex(*values.analogChannelFlags));
  return values;
}

UniversalValues DecodeFinalAssemblyNumber(DataFields& data) {
  FinalAssemblyNumber values;
  values.number = data.TakeUint24("Final assembly number");
  // Three bytes, most significant first, added as decimal text.
  if (values.number) data.Add("Final assembly number", std::to_string(*values.number));
  return values;
}

UniversalValues DecodeLongTag(DataFields& data) {
  LongTag values;
  if (const auto bytes = data.Take(kLongTagBytes, "Long tag")) {
    // The 32 Latin-1 bytes lose their padding and are converted to UTF-8, and the converted text
    // is both stored and shown.
    values.text = Latin1ToUtf8(WithoutPadding(*bytes));
    data.Add("Long tag", *values.text);
  }
  return values;
}

}  // namespace kv::hart
