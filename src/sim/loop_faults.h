// The faults that make a loop check (each instrument read over HART, compared with what the
// gateway publishes over MODBUS) fail for a real reason, each on a channel of its own so that
// the other channels show what a passing channel looks like. Each has its own switch,
// Gateway::PublishWrongWordOrder, PublishWrongCoefficient, SilenceInstrument, BusyInstrument and
// PublishWrongCurrentScale; the command line takes one at a time: "--fault word-order",
// "coefficient", "silent-instrument", "busy-instrument" or "current-scale".
// Value indices count as the registers do: 0 the loop current, 1-4 variables 1-4.
#pragma once

#include "sim/gateway_state.h"

namespace kv::sim {

// Channel 2 (FT-102) publishes variable 2, its secondary variable, with its two registers in
// the other order than its data format says, keeping the type.
constexpr int kWrongWordOrderChannel = 1;
constexpr int kWrongWordOrderValue = 2;

// Channel 4 (LT-104) publishes variable 1, its primary variable, multiplied by
// kWrongCoefficientFactor times the coefficient it is configured with.
constexpr int kWrongCoefficientChannel = 3;
constexpr int kWrongCoefficientValue = 1;
constexpr double kWrongCoefficientFactor = 10;

// The instrument on channel 6 (FT-106) answers no HART frame; the gateway still publishes the
// channel's registers, so that only the HART side of the check fails.
constexpr int kSilentInstrumentChannel = 5;

// The instrument on channel 7 (PT-107) answers command 3 "device is busy" (32) without its
// values, and every other command as ever: it answers, but its loop cannot be proven.
constexpr int kBusyInstrumentChannel = 6;

// Channel 1 (PT-101) publishes its loop current with a span error pivoting at mid-scale: right
// at 12 mA, 0.4 mA (2.5 % of the span) off at 4 and 20 mA. A loop current test at 12 mA alone
// would pass it.
constexpr int kWrongCurrentScaleChannel = 0;
constexpr double kCurrentScalePivot = 12;  // mA
constexpr double kCurrentScaleGain = 1.05;
constexpr double WronglyScaledCurrent(double milliamperes) {
  return kCurrentScalePivot + kCurrentScaleGain * (milliamperes - kCurrentScalePivot);
}

struct LoopFaults {
  bool wrongWordOrder = false;
  bool wrongCoefficient = false;
  bool silentInstrument = false;
  bool busyInstrument = false;
  bool wrongCurrentScale = false;
};

// The same type in the other word order: FF4 FF3 FF2 FF1 <-> FF2 FF1 FF4 FF3.
constexpr int OtherWordOrder(int format) {
  switch (format) {
    case kFloatHighWordFirst: return kFloatLowWordFirst;
    case kFloatLowWordFirst: return kFloatHighWordFirst;
    case kUint32HighWordFirst: return kUint32LowWordFirst;
    case kUint32LowWordFirst: return kUint32HighWordFirst;
    default: return format;
  }
}

}  // namespace kv::sim
