// The loop check's verdict on one channel: does what the control system reads from the
// gateway's registers equal what the instrument measures? Each value the channel publishes (the
// loop current and variables 1-4, read as PV, SV, TV and QV of command 3) is decoded in the
// channel's data format, divided by its coefficient (modbus::MeasuredValue), and compared with the
// interval spanned by two HART readings, one before the registers were read and one after, so
// that a value that moves meanwhile still passes; a Uint32 format passes within its step too. A
// value that does not match is tried in the ways a setting could be wrong, and a cause is named
// only when one of them reproduces the register. A channel passes only when every value it
// publishes agreed and its loop current was compared: what could not be compared leaves it "not
// proven", never passed.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gateway/gateway_config.h"
#include "hart/universal_values.h"
#include "modbus/register_values.h"

namespace kv::loopcheck {

struct Tolerances {
  double pvPercentOfSpan = 0.1;  // of the range command 15 gives (upper - lower range value)
  double otherPercent = 0.1;     // of the larger magnitude of the two values compared
  double loopCurrentMa = 0.02;
};

// NotProven: nothing failed, but not every value the channel publishes was compared (the
// instrument sent no values, a format or coefficient is unknown): never counted as a pass.
enum class Verdict { Pass, Mismatch, NotProven, NoHartAnswer, NoModbusAnswer, NotEnabled };
// "pass", "mismatch", "not proven", "no HART answer", "no MODBUS answer", "not enabled"
const char* VerdictText(Verdict verdict);

// What HART said of one channel's instrument: command 3 twice, command 15's range.
struct HartSide {
  std::optional<hart::DynamicVariables> before;  // command 3 before the registers were read
  std::optional<hart::DynamicVariables> after;   // and after
  std::optional<float> lowerRange, upperRange;   // command 15
};

// One value the channel publishes, where the other channels' HART values are compared too (a
// register holding another channel's value points at the wrong channel or instrument type).
struct OtherValue {
  std::string words;  // "channel 3 PV"
  double low = 0, high = 0;
};

struct ValueCheck {
  int valueIndex = 0;  // 0 the loop current, 1-4 variables 1-4
  std::string name;    // "Loop current", "Variable 1 (PV)"
  // Both sides held something to compare: two numbers, or "not used" (7F A0 00 00) or NaN
  // against the other side.
  bool compared = false;
  // The two sides agree: compared within tolerance, or "not used" on both.
  bool pass = false;
  std::optional<double> hartLow, hartHigh;  // the interval of the HART readings
  bool hartNotUsed = false;                 // the instrument reports it "not used"
  std::uint8_t unitCode = 0;                // HART's unit for it (mA for the loop current)
  std::string unit;                         // "bar", "mA"
  std::optional<double> modbus;             // the register value, divided by the coefficient
  std::string registerText;  // without a number: "not used", "NAN", "format unknown", ...
  // What the difference is judged against: the tolerance, plus the step of a Uint32 format.
  double tolerance = 0;
  double difference = 0;  // compared: from the interval to the register value (0 inside it)
  // A Uint32 format's step in the measured unit (1 / coefficient; 1 mA for the loop current),
  // and when it is coarser than the tolerance, words that say so: "resolution 1 ℃: raise the
  // coefficient for finer values".
  std::optional<double> step;
  std::string resolution;
  // Not agreeing: why ("format unknown", "the instrument does not send it; ..."); a mismatch:
  // the cause a setting reproduces, else "no setting explains it" and the ratio; a pass: "not
  // used on both sides", or the resolution.
  std::string words;
};

struct ChannelCheck {
  int channel = 0;  // 0-based
  Verdict verdict = Verdict::Pass;
  // "pass", "mismatch: Variable 2 (SV): HART ...", "not proven: the instrument sent no values",
  // "no HART answer: ..."; a mismatch names what was not proven too.
  std::string words;
  std::vector<ValueCheck> values;
};

// `registers`: the channel's ten registers; `others`: values of other channels (and of this
// one's other variables) that a misplaced register could hold.
ChannelCheck CompareChannel(
    int channel, const gw::ChannelConfig& settings, const HartSide& hart,
    const std::array<std::uint16_t, modbus::kRegistersPerChannel>& registers,
    const Tolerances& tolerances, const std::vector<OtherValue>& others = {});

// "Loop current", "Variable 1 (PV)", ... "Variable 4 (QV)"
std::string ValueWords(int valueIndex);

// The interval of value `valueIndex` (0 the loop current) across the HART readings that hold it
// as a number.
std::optional<std::pair<double, double>> HartInterval(const HartSide& hart, int valueIndex);

}  // namespace kv::loopcheck
