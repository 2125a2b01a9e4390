#include "sim/process_values.h"

#include <cmath>
#include <numbers>

namespace kv::sim {
namespace {

// HART engineering-unit codes used by the instruments below.
enum Unit : std::uint8_t {
  kBar = 7,
  kMillibar = 8,
  kPascal = 11,
  kKiloPascal = 12,
  kLitrePerMinute = 17,
  kCubicMetrePerHour = 19,
  kMetrePerSecond = 21,
  kDegreeCelsius = 32,
  kKelvin = 35,
  kCubicMetre = 43,
  kMetre = 45,
  kPercent = 57,
  kKilogramPerMinute = 74,
  kGramPerCubicCentimetre = 91,
  kMegaPascal = 237,
};

struct Wave {
  std::uint8_t unit;
  double middle;
  double amplitude;
  double periodSeconds;
};

// One instrument per channel: the primary variable sweeps 10..90 % of its range, the secondary
// and tertiary variables wander around their middle, the fourth is the primary's percent of range.
struct Instrument {
  std::uint8_t pvUnit;
  double rangeLow, rangeHigh, pvPeriodSeconds;
  Wave sv, tv;
};

constexpr Instrument kInstruments[] = {
    {kKiloPascal, 0, 200, 180, {kDegreeCelsius, 24, 2, 600}, {kBar, 1.013, 0.05, 240}},
    {kCubicMetrePerHour,
     0,
     50,
     150,
     {kDegreeCelsius, 18, 1, 500},
     {kMetrePerSecond, 1.2, 0.3, 200}},
    {kDegreeCelsius, -20, 120, 400, {kDegreeCelsius, 21, 0.5, 900}, {kKelvin, 293.15, 1, 700}},
    {kMetre, 0, 10, 300, {kDegreeCelsius, 15, 1, 450}, {kCubicMetre, 40, 30, 300}},
    {kKilogramPerMinute,
     0,
     600,
     240,
     {kGramPerCubicCentimetre, 0.998, 0.002, 800},
     {kDegreeCelsius, 30, 2, 350}},
    {kLitrePerMinute, 0, 100, 200, {kDegreeCelsius, 22, 1.5, 650}, {kBar, 3, 0.2, 260}},
    {kMegaPascal, 0, 10, 360, {kDegreeCelsius, 40, 3, 720}, {kKiloPascal, 101.3, 0.8, 540}},
    {kMillibar, -50, 50, 120, {kDegreeCelsius, 19, 0.8, 480}, {kPascal, 250, 40, 330}},
};

double Sine(double seconds, double periodSeconds, double phase) {
  return std::sin(2 * std::numbers::pi * seconds / periodSeconds + phase);
}

}  // namespace

ProcessValues ChannelProcessValues(int channel, double seconds) {
  const Instrument& instrument =
      kInstruments[static_cast<std::size_t>(channel) % std::size(kInstruments)];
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
