// Replies to the commands that change the instrument and answer with what they set: commands
// 34, 35, 38, 40 and 44. (17, 18, 19 and 22 answer as the reads of the same fields.)
#include "codec/big_endian.h"
#include "hart/universal_decoders.h"

namespace kv::hart {
namespace {

constexpr std::size_t kCounterBytes = 2;

}  // namespace

UniversalValues DecodeDampingValue(DataFields& data) {
  return DampingValue{data.TakeSingle("Damping", "s")};
}

UniversalValues DecodeRangeValues(DataFields& data) { return TakeRangeValues(data); }

UniversalValues DecodeConfigurationChangeCounter(DataFields& data) {
  ConfigurationChangeCounter values;
  // Only a HART 7 instrument sends the counter: a reply without data is whole.
  if (data.Left() == 0) return values;
  if (const auto bytes = data.Take(kCounterBytes, "Configuration change counter")) {
    values.counter = Uint16At(*bytes, 0);
    data.Add("Configuration change counter", std::to_string(*values.counter));
  }
  return values;
}

UniversalValues DecodeFixedCurrent(DataFields& data) {
  return FixedCurrent{data.TakeSingle("Fixed current", "mA")};
}

UniversalValues DecodePvUnits(DataFields& data) { return PvUnits{data.TakeUnitCode("PV units")}; }

}  // namespace kv::hart
