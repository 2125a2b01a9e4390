#include "sim/unit_conversion.h"

#include <algorithm>
#include <iterator>

#include "hart/unit_table.h"

namespace kv::sim {
namespace {

// A value in the unit times `factor` plus `offset` is the value in the first unit of its
// quantity (kPa, degC, m3/h, m/s, m3, m, kg/min, g/cm3). What a unit measures is the unit
// table's classification.
struct Conversion {
  std::uint8_t unit;
  double factor;
  double offset;
};

constexpr Conversion kConversions[] = {
    {12, 1, 0},                 // kPa
    {7, 100, 0},                // bar
    {8, 0.1, 0},                // mbar
    {11, 0.001, 0},             // Pa
    {237, 1000, 0},             // MPa
    {6, 6.894757293, 0},        // psi
    {1, 0.24908891, 0},         // inH2O
    {4, 0.00980665, 0},         // mmH2O
    {14, 101.325, 0},           // atm
    {32, 1, 0},                 // degC
    {33, 5.0 / 9, -160.0 / 9},  // degF
    {35, 1, -273.15},           // K
    {34, 5.0 / 9, -273.15},     // degR
    {19, 1, 0},                 // m3/h
    {17, 0.06, 0},              // l/min
    {24, 3.6, 0},               // l/s
    {138, 0.001, 0},            // l/h
    {131, 60, 0},               // m3/min
    {16, 0.2271247, 0},         // gal/min
    {21, 1, 0},                 // m/s
    {20, 0.3048, 0},            // ft/s
    {43, 1, 0},                 // m3
    {41, 0.001, 0},             // l
    {40, 0.003785412, 0},       // gal
    {45, 1, 0},                 // m
    {48, 0.01, 0},              // cm
    {49, 0.001, 0},             // mm
    {44, 0.3048, 0},            // ft
    {47, 0.0254, 0},            // in
    {74, 1, 0},                 // kg/min
    {73, 60, 0},                // kg/s
    {75, 1.0 / 60, 0},          // kg/h
    {70, 0.06, 0},              // g/s
    {78, 1000.0 / 60, 0},       // t/h
    {81, 0.45359237, 0},        // lb/min
    {91, 1, 0},                 // g/cm3
    {92, 0.001, 0},             // kg/m3
    {97, 0.001, 0},             // g/l
};

const Conversion* Find(std::uint8_t unit) {
  const auto found = std::find_if(std::begin(kConversions), std::end(kConversions),
                                  [unit](const Conversion& c) { return c.unit == unit; });
  return found != std::end(kConversions) ? &*found : nullptr;
}

}  // namespace

std::optional<double> ConvertValue(double value, std::uint8_t from, std::uint8_t to) {
  if (from == to) return value;
  const Conversion* source = Find(from);
  const Conversion* target = Find(to);
  if (!source || !target || hart::UnitClassification(from) != hart::UnitClassification(to))
    return std::nullopt;
  return (value * source->factor + source->offset - target->offset) / target->factor;
}

}  // namespace kv::sim
