/*
 * Computes each channel's instrument values at a given time from sine waves. The measured primary
 * variable sweeps within the table's range and is converted to the unit and range the instrument
 * state holds. The loop current and the fourth variable follow its percent of that range.
 * ChannelProcessValues applies this to the table's initial state.
 */
#include "sim/process_values.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/instrument_state.h"
#include "sim/unit_conversion.h"

namespace kv::sim {
namespace {

double Sine(double seconds, double periodSeconds, double phase) {
  return std::sin(2 * std::numbers::pi * seconds / periodSeconds + phase);
}

// What the output drives: a fixed or parked current, else the percent of range as 4..20 mA.
double LoopCurrent(const InstrumentState& state, double percent) {
  // A nonzero polling address parks the current, ahead of any fixed current.
  if (state.pollingAddress != 0) return kMultidropCurrent;
  if (state.fixedCurrent) return *state.fixedCurrent;
  // 50 % gives 4 + 8 = 12 mA; 120 % gives 23.2, held to 20.5.
  return std::clamp(4 + 16 * percent / 100, kLowestCurrent, kHighestCurrent);
}

}  // namespace

double HeldSeconds(double seconds, int holdSeconds) {
  if (holdSeconds <= 0) return seconds;
  // With a hold of 10 s, 37.4 s shows the values of 30 s.
  return std::floor(seconds / holdSeconds) * holdSeconds;
}

ProcessValues InstrumentValues(int channel, const InstrumentState& state, double seconds) {
  const Instrument& instrument = InstrumentOn(channel);
  const double phase = 0.7 * channel;  // the channels do not move in step
  // Runs over 10..90 percent of the table's range.
  const double sweep = 50 + 40 * Sine(seconds, instrument.pvPeriodSeconds, phase);
  // In the sensor's own unit, over the table's range.
  const double measured =
      instrument.rangeLow + (instrument.rangeHigh - instrument.rangeLow) * sweep / 100;
  const double inRangeUnit =
      ConvertValue(measured, instrument.pvUnit, state.rangeUnit).value_or(measured);
  const double percent = (inRangeUnit - state.rangeLow) / (state.rangeHigh - state.rangeLow) * 100;
  ProcessValues values;
  values.loopCurrent = LoopCurrent(state, percent);
  values.variables[0] = ConvertValue(measured, instrument.pvUnit, state.pvUnit).value_or(measured);
  values.variables[1] = instrument.sv.middle +
                        instrument.sv.amplitude * Sine(seconds, instrument.sv.periodSeconds, phase);
  values.variables[2] = instrument.tv.middle +
                        instrument.tv.amplitude * Sine(seconds, instrument.tv.periodSeconds, phase);
  // The fourth variable is the percent of the range the state holds.
  values.variables[3] = percent;
  values.units = {state.pvUnit, instrument.sv.unit, instrument.tv.unit, kPercent};
  return values;
}

ProcessValues ChannelProcessValues(int channel, double seconds) {
  return InstrumentValues(channel, InitialState(channel), seconds);
}

}  // namespace kv::sim
