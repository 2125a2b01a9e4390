#include "loopcheck/loop_compare.h"

#include <algorithm>
#include <cmath>

#include "codec/float_text.h"
#include "hart/unit_table.h"
#include "jobs/register_meaning.h"
#include "monitor/channel_values.h"

namespace kv::loopcheck {
namespace {

constexpr int kLoopCurrent = 0;
constexpr int kPv = 1;
constexpr const char* kVariableNames[] = {"PV", "SV", "TV", "QV"};

std::string Number(double value) { return ShortestText(static_cast<float>(value)); }

bool IsSingle(modbus::DataFormat format) {
  return format == modbus::DataFormat::FloatHighWordFirst ||
         format == modbus::DataFormat::FloatLowWordFirst;
}

// "FF2 FF1 FF4 FF3" of "IEEE 754 FF2 FF1 FF4 FF3".
std::string WordOrder(modbus::DataFormat format) {
  const std::string name = modbus::DataFormatName(format);
  return name.substr(name.find("FF"));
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
  bool matches(double candidate) const {
    return std::isfinite(candidate) && std::fabs(difference(candidate)) <= tolerance(candidate);
  }
};

// The way a setting could be wrong that makes the registers match, in words; empty when none.
std::string LikelyCause(const Judge& judge, const modbus::ValueSetting& setting,
                        std::uint16_t first, std::uint16_t second,
                        const std::vector<OtherValue>& others) {
  const std::string name = ValueWords(judge.valueIndex);
  const std::optional<double> coefficient = judge.valueIndex == kLoopCurrent || !setting.coefficient
                                                ? std::optional<double>(1.0)
                                                : modbus::ParseCoefficient(*setting.coefficient);
  const auto measured = [&](double published) -> std::optional<double> {
    return coefficient ? modbus::MeasuredValue(published, *coefficient) : std::nullopt;
  };
  const modbus::DataFormat configured = *setting.format;
  for (const modbus::DataFormat format : modbus::kDataFormats) {
    if (format == configured) continue;
    const auto value = measured(modbus::PairValue(first, second, format));
    if (!value || !judge.matches(*value)) continue;
    const std::string how = IsSingle(format) == IsSingle(configured)
                                ? "with word order " + WordOrder(format)
                                : "read as " + modbus::DataFormatName(format);
    return "matches " + how + ": the channel's data format for " + name + " is wrong";
  }
  const double published = modbus::PairValue(first, second, configured);
  if (judge.valueIndex != kLoopCurrent && coefficient && *coefficient != 1) {
    if (judge.matches(published))
      return "matches without the coefficient " + *setting.coefficient + ": the coefficient for " +
             name + " is wrong";
    if (judge.matches(published * *coefficient))
      return "matches when multiplied by the coefficient " + *setting.coefficient +
             " instead of divided: the coefficient for " + name + " is wrong";
  }
  const double middle = (judge.low + judge.high) / 2;
  std::optional<double> ratio;  // of the published value to the measured one
  if (judge.valueIndex != kLoopCurrent && middle != 0 && std::isfinite(published) && coefficient &&
      std::isfinite(published / middle) && published / middle != 0)
    ratio = published / middle;
  const auto coefficientWrong = [&] {
    return "the gateway publishes it " + Number(*ratio) + " times the measured value, not " +
           Number(*coefficient) + " times: the coefficient for " + name + " is wrong";
  };
  // A coefficient typed a decimal place or more off is the commonest slip: the published value
  // then matches once divided by the coefficient times a power of ten, which a coincidence with
  // another value hardly gives.
  if (ratio && *coefficient != 0) {
    for (int decades = -6; decades <= 6; ++decades)
      if (decades != 0 && judge.matches(published / (*coefficient * std::pow(10.0, decades))))
        return coefficientWrong();
  }
  // Loop currents all lie within 4..20 mA: another's matching tells nothing.
  if (const auto value = measured(published); value && judge.valueIndex != kLoopCurrent) {
    for (const OtherValue& other : others) {
      const Judge there{judge.valueIndex, judge.hart, judge.tolerances, other.low, other.high};
      if (there.matches(*value))
        return "matches " + other.words + ": the channel or its instrument type is wrong";
    }
  }
  if (ratio) return coefficientWrong();
  return {};
}

ValueCheck CheckValue(int valueIndex, const modbus::ValueSetting& setting, const HartSide& hart,
                      std::uint16_t first, std::uint16_t second, const Tolerances& tolerances,
                      const std::vector<OtherValue>& others) {
  ValueCheck check;
  check.valueIndex = valueIndex;
  check.name = ValueWords(valueIndex);
  const auto interval = HartInterval(hart, valueIndex);
  const std::optional<hart::DynamicVariables>& any = hart.before ? hart.before : hart.after;
  bool hartNotUsed = false;
  if (valueIndex == kLoopCurrent) {
    check.unit = "mA";
  } else if (any && static_cast<std::size_t>(valueIndex) <= any->variables.size()) {
    const hart::UnitValue& v = any->variables[static_cast<std::size_t>(valueIndex - 1)];
    check.unitCode = v.unitCode;
    hartNotUsed = v.notUsed;
    if (!v.notUsed) check.unit = hart::UnitCodeText(v.unitCode);
  }
  const monitor::DecodedValue decoded = monitor::DecodeValue(first, second, setting, valueIndex);
  if (!interval && !hartNotUsed) {
    check.words = "the instrument does not send it";
    return check;
  }
  if (hartNotUsed) {
    check.pass = decoded.state == monitor::ValueState::NotUsed;
    check.compared = !check.pass;
    check.words = check.pass ? "not used on both sides"
                             : "the instrument does not use it; the register holds " +
                                   decoded.text(setting.coefficient.value_or(""));
    return check;
  }
  check.hartLow = interval->first;
  check.hartHigh = interval->second;
  switch (decoded.state) {
    case monitor::ValueState::NoFormat:
    case monitor::ValueState::NoCoefficient:
      // The control system cannot read it either; the settings say why.
      check.words = decoded.text(setting.coefficient.value_or(""));
      return check;
    case monitor::ValueState::NotUsed:
    case monitor::ValueState::NotANumber:
      check.compared = true;
      check.words = "the register holds " + decoded.text();
      return check;
    case monitor::ValueState::Measured: break;
  }
  const Judge judge{valueIndex, hart, tolerances, interval->first, interval->second};
  check.compared = true;
  check.modbus = decoded.measured;
  check.tolerance = judge.tolerance(decoded.measured);
  check.difference = judge.difference(decoded.measured);
  check.pass = judge.matches(decoded.measured);
  if (!check.pass) check.words = LikelyCause(judge, setting, first, second, others);
  return check;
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
      if ((*reading)->loopCurrent) value = *(*reading)->loopCurrent;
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
  std::string failed;
  for (int v = 0; v < monitor::kValuesPerChannel; ++v) {
    const auto at = static_cast<std::size_t>(2 * v);
    check.values.push_back(CheckValue(v, formats[static_cast<std::size_t>(v)], hart, registers[at],
                                      registers[at + 1], tolerances, others));
    const ValueCheck& value = check.values.back();
    if (!value.compared || value.pass) continue;
    std::string line = value.name + ": HART " +
                       (value.hartLow == value.hartHigh
                            ? Number(*value.hartLow)
                            : Number(*value.hartLow) + " to " + Number(*value.hartHigh));
    if (value.modbus) {
      line +=
          ", MODBUS " + Number(*value.modbus) + " (difference " + Number(value.difference) + ")";
    }
    if (!value.words.empty()) line += "; " + value.words;
    failed += (failed.empty() ? "" : "; ") + line;
  }
  check.verdict = failed.empty() ? Verdict::Pass : Verdict::Mismatch;
  check.words = failed.empty() ? VerdictText(check.verdict)
                               : std::string(VerdictText(check.verdict)) + ": " + failed;
  return check;
}

}  // namespace kv::loopcheck
