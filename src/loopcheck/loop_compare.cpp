#include "loopcheck/loop_compare.h"

#include <algorithm>
#include <cmath>

#include "codec/float_text.h"
#include "hart/unit_table.h"
#include "jobs/register_meaning.h"
#include "loopcheck/value_text.h"
#include "monitor/channel_values.h"

namespace kv::loopcheck {
namespace {

constexpr int kLoopCurrent = 0;
constexpr int kPv = 1;
constexpr const char* kVariableNames[] = {"PV", "SV", "TV", "QV"};
constexpr double kUint32Max = 4294967295.0;
// A coefficient typed up to this many decimal places off either way is tried.
constexpr int kDecades = 6;
// A reading reproduces a value, as evidence of a cause, only when its step is at most this share
// of the value: a register of 0 or 1 matches many a coefficient and tells nothing.
constexpr double kEvidenceStepShare = 0.1;

// "FF2 FF1 FF4 FF3" of "IEEE 754 FF2 FF1 FF4 FF3".
std::string WordOrder(modbus::DataFormat format) {
  const std::string name = modbus::DataFormatName(format);
  return name.substr(name.find("FF"));
}

// A register value as some setting would read it: the value and the step its format moves in
// (0 for a single; a Uint32 steps by 1 / coefficient).
struct Reading {
  double value = 0;
  double step = 0;
};

Reading Read(double published, modbus::DataFormat format, double coefficient) {
  return {published / coefficient, modbus::IsSingle(format) ? 0 : 1 / std::fabs(coefficient)};
}

struct Judge {
  int valueIndex;
  const HartSide& hart;
  const Tolerances& tolerances;
  double low, high;

  double tolerance(double candidate) const {
    if (valueIndex == kLoopCurrent) return tolerances.loopCurrentMa;
    if (valueIndex == kPv && hart.lowerRange && hart.upperRange) {
      const double span = std::fabs(double{*hart.upperRange} - double{*hart.lowerRange});
      if (span > 0) return tolerances.pvPercentOfSpan / 100 * span;
    }
    const double larger = std::max({std::fabs(low), std::fabs(high), std::fabs(candidate)});
    return tolerances.otherPercent / 100 * larger;
  }
  // Signed: from the nearer end of the interval to the candidate; 0 inside it.
  double difference(double candidate) const {
    if (candidate < low) return candidate - low;
    if (candidate > high) return candidate - high;
    return 0;
  }
  // Within the tolerance, and a Uint32 within its step more: a gateway that rounds to its step
  // and one that truncates are both right.
  bool matches(const Reading& reading) const {
    return std::isfinite(reading.value) &&
           std::fabs(difference(reading.value)) <= tolerance(reading.value) + reading.step;
  }
  bool reproduces(const Reading& reading) const {
    return reading.step <= kEvidenceStepShare * std::max(std::fabs(low), std::fabs(high)) &&
           matches(reading);
  }
};

// What HART said of one value.
struct HartValue {
  std::optional<std::pair<double, double>> interval;
  bool notUsed = false;  // "not used", and no reading gave a number
  std::uint8_t unitCode = 0;
  std::string unit;
  std::string missing;  // without either: "the instrument does not send it", "... sends NAN"
};

HartValue HartValueOf(const HartSide& hart, int valueIndex) {
  HartValue sent;
  sent.interval = HartInterval(hart, valueIndex);
  if (valueIndex == kLoopCurrent) sent.unit = "mA";
  std::optional<float> nonFinite;
  bool notUsed = false, used = false;
  for (const auto* reading : {&hart.before, &hart.after}) {
    if (!*reading) continue;
    if (valueIndex == kLoopCurrent) {
      if ((*reading)->loopCurrent && !std::isfinite(*(*reading)->loopCurrent))
        nonFinite = (*reading)->loopCurrent;
      continue;
    }
    if (static_cast<std::size_t>(valueIndex) > (*reading)->variables.size()) continue;
    const hart::UnitValue& v = (*reading)->variables[static_cast<std::size_t>(valueIndex - 1)];
    // The unit of a reading that uses the variable, else of the first.
    if (!used && (!notUsed || !v.notUsed)) sent.unitCode = v.unitCode;
    (v.notUsed ? notUsed : used) = true;
    if (!v.notUsed && !std::isfinite(v.value)) nonFinite = v.value;
  }
  if (used) sent.unit = hart::UnitCodeText(sent.unitCode);
  // A reading with a number outweighs one that says "not used".
  sent.notUsed = notUsed && !sent.interval;
  if (!sent.interval && !sent.notUsed)
    sent.missing = nonFinite ? "the instrument sends " + ShortestText(*nonFinite)
                             : "the instrument does not send it";
  return sent;
}

// A Uint32 register holds 0..4294967295 once multiplied by the coefficient: a measured value
// beyond that cannot be published, whatever the register holds.
std::string BeyondUint32(const Judge& judge, double coefficient, const ValueCheck& check) {
  for (const double measured : {judge.low, judge.high}) {
    const double published = modbus::PublishedValue(measured, coefficient);
    if (published >= 0 && published <= kUint32Max) continue;
    std::string words = "the instrument measures " +
                        WithUnit(ValueText(measured, check.tolerance), check.unit) +
                        ", which a Uint32 register cannot hold";
    if (published > 0 || coefficient < 0)
      words += " with the coefficient " + ApproximateText(coefficient);
    return words;
  }
  return {};
}

// Why a register that does not match holds what it does: a setting that, set otherwise,
// reproduces it; otherwise that none does, with the ratio as information only (a stale or
// drifting value, or a fault no setting gives).
std::string LikelyCause(const Judge& judge, modbus::DataFormat configured,
                        const std::string& coefficientText, double coefficient, std::uint16_t first,
                        std::uint16_t second, const std::vector<OtherValue>& others,
                        const ValueCheck& check) {
  const std::string name = ValueWords(judge.valueIndex);
  for (const modbus::DataFormat format : modbus::kDataFormats) {
    if (format == configured) continue;
    if (!judge.reproduces(Read(modbus::PairValue(first, second, format), format, coefficient)))
      continue;
    const std::string how = modbus::IsSingle(format) == modbus::IsSingle(configured)
                                ? "with word order " + WordOrder(format)
                                : "read as " + modbus::DataFormatName(format);
    return "matches " + how + ": the channel's data format for " + name + " is wrong";
  }
  if (!modbus::IsSingle(configured)) {
    if (std::string words = BeyondUint32(judge, coefficient, check); !words.empty()) return words;
  }
  const double published = modbus::PairValue(first, second, configured);
  const bool variable = judge.valueIndex != kLoopCurrent;
  if (variable && coefficient != 1) {
    if (judge.reproduces(Read(published, configured, 1)))
      return "matches without the coefficient " + coefficientText + ": the coefficient for " +
             name + " is wrong";
    if (judge.reproduces(Read(published, configured, 1 / coefficient)))
      return "matches when multiplied by the coefficient " + coefficientText +
             " instead of divided: the coefficient for " + name + " is wrong";
  }
  // A coefficient typed a decimal place or more off is the commonest slip.
  for (int decades = -kDecades; variable && decades <= kDecades; ++decades) {
    const double tried = coefficient * std::pow(10.0, decades);
    if (decades == 0 || !judge.reproduces(Read(published, configured, tried))) continue;
    return "the gateway publishes it " + ApproximateText(tried) +
           " times the measured value, not " + ApproximateText(coefficient) +
           " times: the coefficient for " + name + " is wrong";
  }
  // Loop currents all lie within 4..20 mA: another's matching tells nothing.
  const Reading read = Read(published, configured, coefficient);
  for (std::size_t i = 0; variable && i < others.size(); ++i) {
    const Judge there{judge.valueIndex, judge.hart, judge.tolerances, others[i].low,
                      others[i].high};
    if (there.reproduces(read))
      return "matches " + others[i].words + ": the channel or its instrument type is wrong";
  }
  std::string words = "no setting explains it";
  const double ratio = read.value / ((judge.low + judge.high) / 2);
  if (std::isfinite(ratio) && ratio != 0)
    words += "; the MODBUS value is " + ApproximateText(ratio) + " times the HART value";
  return words;
}

ValueCheck CheckValue(int valueIndex, const modbus::ValueSetting& setting, const HartSide& hart,
                      std::uint16_t first, std::uint16_t second, const Tolerances& tolerances,
                      const std::vector<OtherValue>& others) {
  ValueCheck check;
  check.valueIndex = valueIndex;
  check.name = ValueWords(valueIndex);
  const HartValue sent = HartValueOf(hart, valueIndex);
  check.unitCode = sent.unitCode;
  check.unit = sent.unit;
  check.hartNotUsed = sent.notUsed;
  const std::string coefficientText = setting.coefficient.value_or("");
  const monitor::DecodedValue decoded = monitor::DecodeValue(first, second, setting, valueIndex);
  using monitor::ValueState;
  if (decoded.state == ValueState::Measured)
    check.modbus = decoded.measured;
  else
    check.registerText = decoded.text(coefficientText);

  if (decoded.state == ValueState::NoFormat || decoded.state == ValueState::NoCoefficient) {
    // The control system cannot read it either; the settings say why.
    check.words =
        sent.missing.empty() ? check.registerText : sent.missing + "; " + check.registerText;
    return check;
  }
  if (!sent.interval) {
    const bool registerNotUsed = decoded.state == ValueState::NotUsed;
    // "Not used" on HART's side is a value to compare with; silence is not, unless the register
    // says there is nothing either.
    check.compared = sent.notUsed || registerNotUsed;
    check.pass = registerNotUsed;
    if (sent.notUsed)
      check.words = registerNotUsed ? "not used on both sides"
                                    : "the instrument does not use it, yet the register holds " +
                                          decoded.text(coefficientText);
    else
      check.words = sent.missing + (registerNotUsed
                                        ? ", and the register says not used"
                                        : "; the register holds " + decoded.text(coefficientText));
    return check;
  }

  check.hartLow = sent.interval->first;
  check.hartHigh = sent.interval->second;
  const Judge judge{valueIndex, hart, tolerances, sent.interval->first, sent.interval->second};
  check.compared = true;
  if (decoded.state != ValueState::Measured) {
    check.tolerance = judge.tolerance(sent.interval->second);
    check.words = decoded.state == ValueState::NotUsed
                      ? "the register says not used while the instrument measures it"
                      : "the register holds no number";
    return check;
  }
  const modbus::DataFormat format = *setting.format;
  const double coefficient =
      valueIndex == kLoopCurrent ? 1 : modbus::ParseCoefficient(coefficientText).value_or(1);
  const Reading read = Read(decoded.published, format, coefficient);
  const double tolerance = judge.tolerance(read.value);
  check.tolerance = tolerance + read.step;
  check.difference = judge.difference(read.value);
  check.pass = judge.matches(read);
  if (!modbus::IsSingle(format)) {
    check.step = read.step;
    if (read.step > tolerance)
      check.resolution = "resolution " + WithUnit(ApproximateText(read.step), check.unit) + ": " +
                         (valueIndex == kLoopCurrent ? "an IEEE 754 format gives finer values"
                                                     : "raise the coefficient for finer values");
  }
  check.words = check.pass ? check.resolution
                           : LikelyCause(judge, format, coefficientText, coefficient, first, second,
                                         others, check);
  return check;
}

// "Variable 2 (SV): HART 21.500 ℃, MODBUS 53.750 ℃ (difference 32.250 ℃); no setting ..."
std::string MismatchLine(const ValueCheck& value) {
  std::string line = value.name + ": HART " + HartText(value) + ", MODBUS " + ModbusText(value);
  if (const std::string difference = DifferenceText(value); difference != "-")
    line += " (difference " + difference + ")";
  if (!value.words.empty()) line += "; " + value.words;
  return line;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += (joined.empty() ? "" : "; ") + line;
  return joined;
}

}  // namespace

const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass: return "pass";
    case Verdict::Mismatch: return "mismatch";
    case Verdict::NotProven: return "not proven";
    case Verdict::NoHartAnswer: return "no HART answer";
    case Verdict::NoModbusAnswer: return "no MODBUS answer";
    case Verdict::NotEnabled: return "not enabled";
  }
  return "";
}

std::string ValueWords(int valueIndex) {
  if (valueIndex == kLoopCurrent) return "Loop current";
  return "Variable " + std::to_string(valueIndex) + " (" + kVariableNames[valueIndex - 1] + ")";
}

std::optional<std::pair<double, double>> HartInterval(const HartSide& hart, int valueIndex) {
  std::optional<std::pair<double, double>> interval;
  for (const auto* reading : {&hart.before, &hart.after}) {
    if (!*reading) continue;
    std::optional<double> value;
    if (valueIndex == kLoopCurrent) {
      if ((*reading)->loopCurrent && std::isfinite(*(*reading)->loopCurrent))
        value = *(*reading)->loopCurrent;
    } else if (static_cast<std::size_t>(valueIndex) <= (*reading)->variables.size()) {
      const hart::UnitValue& v = (*reading)->variables[static_cast<std::size_t>(valueIndex - 1)];
      if (!v.notUsed && std::isfinite(v.value)) value = v.value;
    }
    if (!value) continue;
    interval =
        interval ? std::pair(std::min(interval->first, *value), std::max(interval->second, *value))
                 : std::pair(*value, *value);
  }
  return interval;
}

ChannelCheck CompareChannel(
    int channel, const gw::ChannelConfig& settings, const HartSide& hart,
    const std::array<std::uint16_t, modbus::kRegistersPerChannel>& registers,
    const Tolerances& tolerances, const std::vector<OtherValue>& others) {
  ChannelCheck check;
  check.channel = channel;
  if (settings.enable == false) {
    check.verdict = Verdict::NotEnabled;
    check.words = VerdictText(check.verdict);
    return check;
  }
  const modbus::ChannelSettings formats = jobs::ChannelSettingsOf(settings);
  std::vector<std::string> failed, unproven, notes;
  bool anySent = false;
  for (int v = 0; v < monitor::kValuesPerChannel; ++v) {
    const auto at = static_cast<std::size_t>(2 * v);
    check.values.push_back(CheckValue(v, formats[static_cast<std::size_t>(v)], hart, registers[at],
                                      registers[at + 1], tolerances, others));
    const ValueCheck& value = check.values.back();
    anySent = anySent || value.hartLow || value.hartNotUsed;
    if (value.compared && !value.pass)
      failed.push_back(MismatchLine(value));
    else if (!value.pass)
      unproven.push_back(value.name + ": " + value.words);
    else if (!value.resolution.empty())
      notes.push_back(value.name + ": " + value.resolution);
  }
  // Values that agree only in saying nothing prove no loop: the current at least must be
  // measured on both sides.
  const ValueCheck& current = check.values.front();
  if (!anySent)
    unproven = {"the instrument sent no values"};
  else if (current.pass && !(current.hartLow && current.modbus))
    unproven.push_back(current.name + ": " + current.words +
                       "; a pass needs the loop current compared");
  check.verdict = !failed.empty()     ? Verdict::Mismatch
                  : !unproven.empty() ? Verdict::NotProven
                                      : Verdict::Pass;
  check.words = VerdictText(check.verdict);
  if (!failed.empty()) check.words += ": " + Joined(failed);
  if (!unproven.empty())
    check.words += (failed.empty() ? ": " : "; not proven: ") + Joined(unproven);
  if (check.verdict == Verdict::Pass && !notes.empty()) check.words += "; " + Joined(notes);
  return check;
}

}  // namespace kv::loopcheck
