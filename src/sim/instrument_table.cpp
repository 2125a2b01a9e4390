/*
 * Holds the table of the eight instruments and looks one up by channel. Each row gives the PV
 * unit, range and period, then the secondary and tertiary waves. The identity texts, date, alarm
 * selection, damping, transducer limits and final assembly number follow, in the order Instrument
 * declares them. A compile-time check bounds how fast every value may move.
 */
#include "sim/instrument_table.h"

#include <iterator>

#include "sim/process_values.h"

namespace kv::sim {
namespace {

// clang-format off
constexpr Instrument kInstruments[] = {
    {kKiloPascal, 0, 200, 180, {kDegreeCelsius, 24, 2, 600}, {kBar, 1.013, 0.05, 240},
     7, "PT-101", "INLET PRESSURE", {12, 3, 2024}, "PUMP 1 SUCTION, GAUGE 0-200 KPA",
     "PT-101 inlet pressure, pump 1", 0, 0.5, {310101, -100, 1000, 10}, 100101},
    {kCubicMetrePerHour, 0, 50, 150, {kDegreeCelsius, 18, 1, 500}, {kMetrePerSecond, 1.2, 0.3, 200},
     7, "FT-102", "DISCHARGE FLOW", {12, 3, 2024}, "MAGNETIC FLOWMETER DN80",
     "FT-102 discharge flow, pump 1", 0, 1, {310102, -120, 120, 1}, 100102},
    {kDegreeCelsius, -20, 120, 400, {kDegreeCelsius, 21, 0.5, 900}, {kKelvin, 293.15, 1, 700},
     7, "TT-103", "REACTOR JACKET", {5, 6, 2023}, "PT100 4-WIRE IN THERMOWELL TW-3",
     "TT-103 jacket temperature, R-1", 1, 2, {310103, -200, 850, 10}, 100103},
    {kMetre, 0, 10, 300, {kDegreeCelsius, 15, 1, 450}, {kCubicMetre, 40, 30, 300},
     7, "LT-104", "TANK T-1 LEVEL", {20, 9, 2023}, "RADAR ON NOZZLE N4, TANK T-1",
     "LT-104 storage tank T-1 level", 1, 3, {310104, 0, 30, 0.1}, 100104},
    {kKilogramPerMinute, 0, 600, 240, {kGramPerCubicCentimetre, 0.998, 0.002, 800},
     {kDegreeCelsius, 30, 2, 350},
     7, "FT-105", "FEED MASS FLOW", {14, 11, 2022}, "CORIOLIS METER DN50, LINE F-5",
     "FT-105 feed mass flow, Coriolis", 0, 0.8, {310105, -1500, 1500, 15}, 100105},
    {kLitrePerMinute, 0, 100, 200, {kDegreeCelsius, 22, 1.5, 650}, {kBar, 3, 0.2, 260},
     7, "FT-106", "COOLING WATER", {2, 2, 2024}, "VORTEX METER, COOLING LOOP CW-6",
     "FT-106 cooling water, Ø 50 mm", 0, 1.5, {310106, 0, 500, 5}, 100106},
    {kMegaPascal, 0, 10, 360, {kDegreeCelsius, 40, 3, 720}, {kKiloPascal, 101.3, 0.8, 540},
     7, "PT-107", "HYDRAULIC UNIT", {30, 4, 2024}, "HYDRAULIC POWER PACK HP-7",
     "PT-107 hydraulic unit pressure", 0, 0.2, {310107, -0.1, 40, 0.4}, 100107},
    // A differential-pressure level transmitter with a wet leg, hence the range around zero;
    // an older HART 5 instrument.
    {kMillibar, -50, 50, 120, {kDegreeCelsius, 19, 0.8, 480}, {kPascal, 250, 40, 330},
     5, "LT-108", "TANK T-2 LEVEL", {17, 8, 2009}, "DP LEVEL, WET LEG, TANK T-2",
     "", 0, 4, {310108, -250, 250, 5}, 100108},
};
// clang-format on

// The process moves no faster than process_values.h promises.
constexpr bool PeriodsAreSlow() {
  for (const Instrument& i : kInstruments) {
    // Only the PV period and the two wave periods are checked; the table holds no other period.
    if (i.pvPeriodSeconds < kShortestPeriodSeconds || i.sv.periodSeconds < kShortestPeriodSeconds ||
        i.tv.periodSeconds < kShortestPeriodSeconds)
      return false;
  }
  return true;
}
// This is evaluated at compile time, so a row with a period below kShortestPeriodSeconds stops the
// build.
static_assert(PeriodsAreSlow());

}  // namespace

const Instrument& InstrumentOn(int channel) {
  // The modulo wraps the channel onto the table's eight rows: channel 9 gives 9 % 8 = 1, the
  // FT-102 row.
  return kInstruments[static_cast<std::size_t>(channel) % std::size(kInstruments)];
}

}  // namespace kv::sim
