/*
 * Carries out the HART write commands on the InstrumentState inside a Context. Each one checks the
 * request, stores into state and answers with the stored value through universal_replies'
 * encoders. A refusal goes through Refused, which carries a response code and no data. The caller
 * has already checked request length and write protection.
 */
#include "sim/write_replies.h"

#include <cmath>

#include "codec/big_endian.h"
#include "codec/ieee754_single.h"
#include "hart/field_sizes.h"
#include "hart/latin1_text.h"
#include "hart/packed_ascii.h"
#include "sim/unit_conversion.h"

namespace kv::sim {
namespace {

// The commands' own response codes.
constexpr std::uint8_t kSetToNearestValue = 8;   // 34, a warning
constexpr std::uint8_t kLowerTooHigh = 9;        // 35
constexpr std::uint8_t kLowerTooLow = 10;        // 35
constexpr std::uint8_t kUpperTooHigh = 11;       // 35
constexpr std::uint8_t kUpperTooLow = 12;        // 35
constexpr std::uint8_t kBothOutOfLimits = 13;    // 35
constexpr std::uint8_t kSpanTooSmall = 14;       // 35, a warning
constexpr std::uint8_t kInvalidRangeUnits = 28;  // 35
constexpr std::uint8_t kInvalidSpan = 29;        // 35
constexpr std::uint8_t kCounterMismatch = 9;     // 38
constexpr std::uint8_t kInMultidropMode = 11;    // 40
constexpr std::uint8_t kInvalidUnits = 12;       // 44

constexpr double kDampingStepsPerSecond = 10;
constexpr double kLongestDamping = 60;       // s
constexpr double kLowestFixedCurrent = 3.6;  // mA: the low alarm level
constexpr double kHighestFixedCurrent = 21;  // mA: the high alarm level
constexpr std::size_t kCounterBytes = 2;

std::string Single(double value) { return SingleBytes(static_cast<float>(value)); }

CommandReply Refused(std::uint8_t code) { return {code, {}}; }

}  // namespace

CommandReply WriteMessage(Context& c) {
  // The reply is re-encoded from state, so it shows what was actually stored.
  c.state.message = hart::UnpackAscii(c.request.substr(0, hart::kMessageBytes));
  return {kSuccess, MessageBytes(c.state)};
}

CommandReply WriteTagDescriptorDate(Context& c) {
  const std::string_view r = c.request;
  c.state.tag = hart::UnpackAscii(r.substr(0, hart::kTagBytes));
  c.state.descriptor = hart::UnpackAscii(r.substr(hart::kTagBytes, hart::kDescriptorBytes));
  const std::size_t at = hart::kTagBytes + hart::kDescriptorBytes;
  // The third date byte is a year offset, added to kYearBase.
  c.state.date = {ByteAt(r, at), ByteAt(r, at + 1), hart::kYearBase + ByteAt(r, at + 2)};
  return {kSuccess, TagDescriptorDateBytes(c.state)};
}

CommandReply WriteFinalAssemblyNumber(Context& c) {
  // Three bytes, high first: one byte, then a 16-bit value for the low two.
  c.state.finalAssemblyNumber =
      std::uint32_t{ByteAt(c.request, 0)} << 16 | std::uint32_t{Uint16At(c.request, 1)};
  return {kSuccess, FinalAssemblyNumberBytes(c.state)};
}

CommandReply WriteLongTag(Context& c) {
  c.state.longTag = hart::Latin1ToUtf8(c.request.substr(0, hart::kLongTagBytes));
  return {kSuccess, LongTagBytes(c.state)};
}

CommandReply WriteDamping(Context& c) {
  const float asked = SingleAt(c.request, 0);
  // The negated test also fails for NaN, which is refused as too large.
  if (!(asked <= kLongestDamping)) return Refused(kPassedParameterTooLarge);  // NaN too
  if (asked < 0) return Refused(kPassedParameterTooSmall);
  // For example, 2.34 rounds to 2.3, which differs and gives warning 8. The comparison is made in
  // float, so an asked 0.3f that rounds back to 0.3 answers success.
  const double set = std::round(asked * kDampingStepsPerSecond) / kDampingStepsPerSecond;
  c.state.dampingSeconds = set;
  return {static_cast<float>(set) == asked ? kSuccess : kSetToNearestValue, Single(set)};
}

CommandReply WriteRangeValues(Context& c) {
  const std::uint8_t unit = ByteAt(c.request, 0);
  const float upper = SingleAt(c.request, 1);
  const float lower = SingleAt(c.request, 1 + kSingleSize);
  // Checked against the sensor in its own unit.
  const Transducer& sensor = c.instrument.transducer;
  // Limits are checked in the instrument's native pvUnit. An unknown unit, or one of another
  // quantity, is refused with code 28.
  const auto upperHere = ConvertValue(upper, unit, c.instrument.pvUnit);
  const auto lowerHere = ConvertValue(lower, unit, c.instrument.pvUnit);
  if (!upperHere || !lowerHere) return Refused(kInvalidRangeUnits);
  // Negated so that NaN also counts as outside.
  auto outside = [&](double v) { return !(v >= sensor.lowerLimit && v <= sensor.upperLimit); };
  const bool upperOut = outside(*upperHere);
  const bool lowerOut = outside(*lowerHere);
  if (upperOut && lowerOut) return Refused(kBothOutOfLimits);
  // A lower value that is out on its own is "too high" only above the upper limit, and otherwise
  // "too low".
  if (lowerOut) return Refused(*lowerHere > sensor.upperLimit ? kLowerTooHigh : kLowerTooLow);
  if (upperOut) return Refused(*upperHere > sensor.upperLimit ? kUpperTooHigh : kUpperTooLow);
  // Only equal values are refused here; a lower value above the upper one passes.
  if (upper == lower) return Refused(kInvalidSpan);
  // The range is stored in the request's unit, unconverted.
  c.state.rangeUnit = unit;
  c.state.rangeHigh = upper;
  c.state.rangeLow = lower;
  // For example, with a 1 kPa minimum span, 0..0.5 kPa is stored but answers warning 14.
  const bool narrow = std::abs(*upperHere - *lowerHere) < sensor.minimumSpan;
  return {narrow ? kSpanTooSmall : kSuccess, RangeBytes(c.state)};
}

CommandReply ResetConfigurationChanged(Context& c) {
  const bool hart7 = c.instrument.hartRevision >= 7;
  // Only a HART 7 instrument with request data checks the 2-byte counter; other revisions ignore
  // the data.
  if (hart7 && !c.request.empty()) {
    if (c.request.size() < kCounterBytes) return Refused(kTooFewDataBytes);
    if (Uint16At(c.request, 0) != c.state.configurationChanges) return Refused(kCounterMismatch);
  }
  c.state.configurationChanged = false;
  std::string data;
  // A HART 7 instrument echoes its counter, and other revisions answer with no data.
  if (hart7) AppendUint16(data, c.state.configurationChanges);
  return {kSuccess, data};
}

CommandReply FixCurrent(Context& c) {
  // Fixing is allowed only at polling address 0, where command 7 reports loop current enabled.
  if (c.state.pollingAddress != 0) return Refused(kInMultidropMode);
  const float asked = SingleAt(c.request, 0);
  // 0 is tested before the limits because it lies below 3.6 but means "leave fixed mode".
  if (asked == 0) {
    c.state.fixedCurrent.reset();
    return {kSuccess, Single(0)};
  }
  // The limits as singles: a master that sends 3.6 sends the single nearest to it.
  if (!(asked <= static_cast<float>(kHighestFixedCurrent)))
    return Refused(kPassedParameterTooLarge);  // NaN too
  if (asked < static_cast<float>(kLowestFixedCurrent)) return Refused(kPassedParameterTooSmall);
  c.state.fixedCurrent = asked;
  return {kSuccess, Single(asked)};
}

CommandReply WritePvUnits(Context& c) {
  const std::uint8_t unit = ByteAt(c.request, 0);
  // Converting 0 only probes the unit: the conversion fails for an unknown unit or another
  // quantity.
  if (!ConvertValue(0, c.instrument.pvUnit, unit)) return Refused(kInvalidUnits);
  InstrumentState& s = c.state;
  // The range is converted from rangeUnit, which command 35 may have set apart from pvUnit, and
  // kept as is if that fails. For example, 0..100 kPa becomes 0..1 bar.
  s.rangeHigh = ConvertValue(s.rangeHigh, s.rangeUnit, unit).value_or(s.rangeHigh);
  s.rangeLow = ConvertValue(s.rangeLow, s.rangeUnit, unit).value_or(s.rangeLow);
  s.rangeUnit = unit;
  s.pvUnit = unit;
  return {kSuccess, std::string(1, static_cast<char>(unit))};
}

}  // namespace kv::sim
