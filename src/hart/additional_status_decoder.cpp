// Command 48, read additional device status. Its reply grew with the HART revisions: a HART 5
// instrument may send only the first six device-specific bytes, so the reply decodes as far
// as it goes.
#include <algorithm>

#include "codec/hex_display.h"
#include "hart/status_words.h"
#include "hart/universal_decoders.h"

namespace kv::hart {
namespace {

constexpr std::size_t kDeviceSpecificBytes = 6;
constexpr std::size_t kMoreDeviceSpecificBytes = 11;

std::string HexText(std::string_view bytes) {
  std::string text = BytesToHexText(bytes);
  if (!text.empty()) text.pop_back();  // the blank after the last byte
  return text;
}

std::optional<std::uint8_t> StatusField(DataFields& data, std::string_view name,
                                        std::vector<std::string> (*texts)(std::uint8_t)) {
  const auto status = data.TakeByte(name);
  if (status) data.Add(name, JoinedOrNone(texts(*status)));
  return status;
}

std::optional<std::uint8_t> StandardizedField(DataFields& data, int which) {
  const std::string name = "Standardized status " + std::to_string(which);
  const auto status = data.TakeByte(name);
  if (status) data.Add(name, JoinedOrNone(StandardizedStatusTexts(which, *status)));
  return status;
}

}  // namespace

UniversalValues DecodeAdditionalStatus(DataFields& data) {
  AdditionalStatus values;
  if (const auto bytes = data.Take(kDeviceSpecificBytes, "Device-specific status")) {
    values.deviceSpecific = std::string(*bytes);
    data.Add("Device-specific status", HexText(*bytes));
  }
  values.extendedStatus = StatusField(data, "Extended device status", ExtendedDeviceStatusTexts);
  values.operatingMode = data.TakeByte("Device operating mode");
  if (values.operatingMode)
    data.Add("Device operating mode", std::to_string(*values.operatingMode));
  values.standardized[0] = StandardizedField(data, 0);
  values.standardized[1] = StandardizedField(data, 1);
  values.analogSaturated = StatusField(data, "Analog channel saturated", AnalogChannelTexts);
  values.standardized[2] = StandardizedField(data, 2);
  values.standardized[3] = StandardizedField(data, 3);
  values.analogFixed = StatusField(data, "Analog channel fixed", AnalogChannelTexts);
  // Device-specific to the end: whatever of its eleven bytes came.
  const std::size_t more = std::min(kMoreDeviceSpecificBytes, data.Left());
  if (more == 0) {
    data.Missing("More device-specific status");
  } else {
    const auto bytes = data.Take(more, "More device-specific status");
    values.moreDeviceSpecific = std::string(*bytes);
    data.Add("More device-specific status", HexText(*bytes));
  }
  return values;
}

}  // namespace kv::hart
