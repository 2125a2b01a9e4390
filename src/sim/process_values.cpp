#include "sim/process_values.h"

#include <cmath>
#include <numbers>

#include "sim/instrument_table.h"

namespace kv::sim {
namespace {

double Sine(double seconds, double periodSeconds, double phase) {
  return std::sin(2 * std::numbers::pi * seconds / periodSeconds + phase);
}

}  // namespace

double HeldSeconds(double seconds, int holdSeconds) {
  if (holdSeconds <= 0) return seconds;
  return std::floor(seconds / holdSeconds) * holdSeconds;
}

ProcessValues ChannelProcessValues(int channel, double seconds) {
  const Instrument& instrument = InstrumentOn(channel);
  const double phase = 0.7 * channel;  // the channels do not move in step
  const double percent = 50 + 40 * Sine(seconds, instrument.pvPeriodSeconds, phase);
  ProcessValues values;
  values.loopCurrent = 4 + 16 * percent / 100;
  values.variables[0] =
      instrument.rangeLow + (instrument.rangeHigh - instrument.rangeLow) * percent / 100;
  values.variables[1] = instrument.sv.middle +
                        instrument.sv.amplitude * Sine(seconds, instrument.sv.periodSeconds, phase);
  values.variables[2] = instrument.tv.middle +
                        instrument.tv.amplitude * Sine(seconds, instrument.tv.periodSeconds, phase);
  values.variables[3] = percent;
  values.units = {instrument.pvUnit, instrument.sv.unit, instrument.tv.unit, kPercent};
  return values;
}

}  // namespace kv::sim
