// The engineering-unit list of the four unit selectors and the code lookup into it.
#include "hart/unit_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace kv::hart {
namespace {

// What a unit measures, as the device variable classification (code_words.h) names it.
constexpr std::uint8_t kNotClassified = 0;
// These values are stored in UnitEntry::classification and handed back unchanged by
// UnitClassification.
constexpr std::uint8_t kTemperature = 64;
constexpr std::uint8_t kPressure = 65;
constexpr std::uint8_t kVolumetricFlow = 66;
constexpr std::uint8_t kVelocity = 67;
constexpr std::uint8_t kVolume = 68;
constexpr std::uint8_t kLength = 69;
constexpr std::uint8_t kMass = 71;
constexpr std::uint8_t kMassFlow = 72;
constexpr std::uint8_t kMassPerVolume = 73;
constexpr std::uint8_t kViscosity = 74;
constexpr std::uint8_t kWork = 77;
constexpr std::uint8_t kCurrent = 84;

// One row per unit. A row's index in kUnits is its item index in every selector list, so
// reordering rows changes which item a code selects.
struct UnitEntry {
  // The HART unit code. The static_assert below rejects two kUnits rows that share a code, since
  // MakeCodeToItem would otherwise keep only the later row.
  std::uint8_t code;
  // The item text exactly as the selector shows it, trailing blanks included. Typed names are
  // compared against it with blanks trimmed at both ends, while UnitCodeText drops only the
  // trailing blanks.
  std::string_view text;
  // Returned by UnitClassification; kNotClassified is used only by the percent row.
  std::uint8_t classification;
  // Further names a person may type for it, blank-separated; the item text counts as one too.
  std::string_view typedNames;
};

// Items 0..75 in list order with the HART unit code each one answers to; item 76 "other"
// takes every code not listed. Item 55 (metric tons per minute) is HART code 77; code 75
// (kilograms per hour) has no item of its own and falls to "other".
constexpr std::array<UnitEntry, kOtherUnitItem> kUnits{{
    {1, "inH20 ", kPressure, "inH2O"},                      // 0
    {2, "inhg  ", kPressure, "inHg"},                       // 1
    {3, "FtH20  ", kPressure, "ftH2O"},                     // 2
    {4, "mmH20 ", kPressure, "mmH2O"},                      // 3
    {5, "mmHg   ", kPressure, ""},                          // 4
    {6, "psi   ", kPressure, ""},                           // 5
    {7, "bar    ", kPressure, ""},                          // 6
    {8, "mbar   ", kPressure, ""},                          // 7
    {11, "Pa     ", kPressure, ""},                         // 8
    {12, "KPa   ", kPressure, "kPa"},                       // 9
    {14, "ATM    ", kPressure, "atm"},                      // 10
    {237, "MPa    ", kPressure, ""},                        // 11
    {32, "\xE2\x84\x83  ", kTemperature, "degC °C"},        // 12
    {33, "\xE2\x84\x89  ", kTemperature, "degF °F"},        // 13
    {34, "R ", kTemperature, "degR °R"},                    // 14
    {35, "Kelvin ", kTemperature, "K"},                     // 15
    {15, "CuFt_min ", kVolumetricFlow, "ft3/min"},          // 16
    {16, "gal_min  ", kVolumetricFlow, "gal/min"},          // 17
    {17, "l_min   ", kVolumetricFlow, "l/min L/min"},       // 18
    {19, "CuMtr_hr ", kVolumetricFlow, "m3/h m³/h"},        // 19
    {24, "l_s      ", kVolumetricFlow, "l/s L/s"},          // 20
    {26, "Cuft_s  ", kVolumetricFlow, "ft3/s"},             // 21
    {28, "CuMtr_s  ", kVolumetricFlow, "m3/s m³/s"},        // 22
    {131, "CuMtr_min ", kVolumetricFlow, "m3/min m³/min"},  // 23
    {136, "gal_hr    ", kVolumetricFlow, "gal/h"},          // 24
    {138, "l_hr      ", kVolumetricFlow, "l/h L/h"},        // 25
    {20, "ft_s      ", kVelocity, "ft/s"},                  // 26
    {21, "mtr_s    ", kVelocity, "m/s"},                    // 27
    {114, "in_s      ", kVelocity, "in/s"},                 // 28
    {115, "in_min    ", kVelocity, "in/min"},               // 29
    {116, "ft_min   ", kVelocity, "ft/min"},                // 30
    {120, "mtr_hr    ", kVelocity, "m/h"},                  // 31
    {40, "gal      ", kVolume, ""},                         // 32
    {41, "liter    ", kVolume, "l L litre"},                // 33
    {43, "CuMtr       ", kVolume, "m3 m³"},                 // 34
    {46, "bbl      ", kVolume, ""},                         // 35
    {111, "CuYd     ", kVolume, "yd3"},                     // 36
    {112, "CuFt      ", kVolume, "ft3"},                    // 37
    {113, "CuIn", kVolume, "in3"},                          // 38
    {124, "bbl_liq      ", kVolume, ""},                    // 39
    {44, "ft        ", kLength, ""},                        // 40
    {45, "M    ", kLength, "m"},                            // 41
    {47, "in         ", kLength, ""},                       // 42
    {48, "cm       ", kLength, ""},                         // 43
    {49, "mm       ", kLength, ""},                         // 44
    {60, "gram     ", kMass, "g"},                          // 45
    {61, "kg        ", kMass, ""},                          // 46
    {62, "MetTon    ", kMass, "t"},                         // 47
    {63, "lb       ", kMass, ""},                           // 48
    {125, "ounce     ", kMass, "oz"},                       // 49
    {70, "g_s       ", kMassFlow, "g/s"},                   // 50
    {71, "g_min     ", kMassFlow, "g/min"},                 // 51
    {72, "g_hr     ", kMassFlow, "g/h"},                    // 52
    {73, "kg_s     ", kMassFlow, "kg/s"},                   // 53
    {74, "kg_min   ", kMassFlow, "kg/min"},                 // 54
    {77, "metTOM_min ", kMassFlow, "t/min"},                // 55
    {78, "metton_hr  ", kMassFlow, "t/h"},                  // 56
    {80, "lb_s       ", kMassFlow, "lb/s"},                 // 57
    {81, "lb_min     ", kMassFlow, "lb/min"},               // 58
    {82, "lb_hr      ", kMassFlow, "lb/h"},                 // 59
    {91, "g_CuCM     ", kMassPerVolume, "g/cm3 g/cm³"},     // 60
    {92, "KG_CuMtr   ", kMassPerVolume, "kg/m3 kg/m³"},     // 61
    {93, "lb_gal    ", kMassPerVolume, "lb/gal"},           // 62
    {94, "lb_Cuft    ", kMassPerVolume, "lb/ft3"},          // 63
    {95, "g_ml      ", kMassPerVolume, "g/ml g/mL"},        // 64
    {96, "kb_l       ", kMassPerVolume, "kg/l kg/L"},       // 65
    {97, "g_l        ", kMassPerVolume, "g/l g/L"},         // 66
    {54, "centi_stokes ", kViscosity, "cSt"},               // 67
    {55, "cpoise       ", kViscosity, "cP"},                // 68
    {69, "mewtom_meter  ", kWork, "N·m Nm"},                // 69
    {89, "deka_therm    ", kWork, "Dth"},                   // 70
    {126, "foot_pound_force ", kWork, "ft·lbf"},            // 71
    {128, "kilo_watt_hour    ", kWork, "kWh"},              // 72
    {164, "mega_joule       ", kWork, "MJ"},                // 73
    {165, "british_thermal_unit ", kWork, "BTU Btu"},       // 74
    {57, "%", kNotClassified, "percent"},                   // 75
}};

// Units the list has no item for (they show as "other") whose quantity is still known: the
// loop current's milliamperes, and kilograms per hour.
constexpr UnitEntry kUnitsWithoutItem[] = {
    {39, "mA", kCurrent, ""},
    {75, "kg/h", kMassFlow, ""},
};

// Index of the "R " row in kUnits; MakeItems replaces that item with the selector's own text from
// kRankineTexts.
constexpr int kRankineItem = 14;
// The four selectors were filled separately and differ only in the blanks after "R".
constexpr std::array<std::string_view, 4> kRankineTexts{"R ", "R   ", "R     ", "R    "};

// Every code starts as kOtherUnitItem, and each kUnits row then writes its own index. Code 7 maps
// to item 6 and code 237 to item 11, while codes 39 and 75 of kUnitsWithoutItem stay at 76.
constexpr std::array<std::uint8_t, 256> MakeCodeToItem() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kOtherUnitItem);
  for (std::size_t item = 0; item < kUnits.size(); ++item) {
    table[kUnits[item].code] = static_cast<std::uint8_t>(item);
  }
  return table;
}

// Runs at compile time over every pair of kUnits rows; kUnitsWithoutItem is not part of the check.
constexpr bool CodesAreDistinct() {
  for (std::size_t a = 0; a < kUnits.size(); ++a) {
    for (std::size_t b = a + 1; b < kUnits.size(); ++b) {
      if (kUnits[a].code == kUnits[b].code) return false;
    }
  }
  return true;
}
static_assert(CodesAreDistinct(), "a unit code may select only one item");

// Searches kUnits before kUnitsWithoutItem, so it also knows the codes that display as "other".
// The pointer points into a static array and stays valid; any other code gives nullptr.
const UnitEntry* FindUnit(std::uint8_t code) {
  for (const UnitEntry& unit : kUnits)
    if (unit.code == code) return &unit;
  for (const UnitEntry& unit : kUnitsWithoutItem)
    if (unit.code == code) return &unit;
  return nullptr;
}

// Strips spaces only, at both ends: "  bar " gives "bar", and an empty or all-space text gives an
// empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Lengths are compared first, then byte by byte; the cast to unsigned char keeps bytes above
  // 0x7F valid arguments for std::tolower.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether `typed` is the unit's item text or one of its further names.
bool Answers(const UnitEntry& unit, std::string_view typed, bool ignoreCase) {
  auto same = [&](std::string_view name) {
    return ignoreCase ? SameIgnoringCase(name, typed) : name == typed;
  };
  // The item text is trimmed first, so "KPa   " answers to "KPa".
  if (same(Trimmed(unit.text))) return true;
  std::string_view names = unit.typedNames;
  while (!names.empty()) {
    // Names are split at single blanks, so "l L litre" is tried as "l", then "L", then "litre". On
    // the last name find gives npos, substr takes the rest, and names becomes empty, which ends
    // the loop. An empty typedNames is never tried.
    const std::size_t blank = names.find(' ');
    if (same(names.substr(0, blank))) return true;
    names = blank == std::string_view::npos ? std::string_view{} : names.substr(blank + 1);
  }
  return false;
}

// The code of the one unit that answers to `typed`; none when none does, or several do.
std::optional<std::uint8_t> OnlyUnitNamed(std::string_view typed, bool ignoreCase) {
  // Holds the code of the first unit that answered; a second, different code makes `look` return
  // false and the search give none.
  std::optional<std::uint8_t> found;
  auto look = [&](const UnitEntry& unit) {
    if (!Answers(unit, typed, ignoreCase)) return true;
    if (found && *found != unit.code) return false;
    found = unit.code;
    return true;
  };
  // Items are searched before the units without one, so "mA" and "kg/h" can still be named.
  for (const UnitEntry& unit : kUnits)
    if (!look(unit)) return std::nullopt;
  for (const UnitEntry& unit : kUnitsWithoutItem)
    if (!look(unit)) return std::nullopt;
  return found;
}

// Built at compile time, so UnitCodeToItem is a single array read for each of the 256 codes.
constexpr std::array<std::uint8_t, 256> kCodeToItem = MakeCodeToItem();

// Produces the 76 row texts plus "other", which makes kUnitItemCount items with "other" at
// kOtherUnitItem. `selector` indexes kRankineTexts directly, so it must be 0..3, which UnitItems
// always passes.
std::vector<std::string> MakeItems(int selector) {
  std::vector<std::string> items;
  items.reserve(kUnitItemCount);
  for (const UnitEntry& unit : kUnits) items.emplace_back(unit.text);
  items.emplace_back("other");
  items[kRankineItem] = std::string(kRankineTexts[static_cast<std::size_t>(selector)]);
  return items;
}

}  // namespace

// The four lists are built once, on the first call, and the reference stays valid for the rest of
// the program. Out-of-range selectors are clamped: -1 gives list 0 and 9 gives list 3.
const std::vector<std::string>& UnitItems(int selector) {
  static const std::array<std::vector<std::string>, 4> lists{MakeItems(0), MakeItems(1),
                                                             MakeItems(2), MakeItems(3)};
  return lists[static_cast<std::size_t>(std::clamp(selector, 0, 3))];
}

// Always 0..76: either a listed code's row index or kOtherUnitItem.
int UnitCodeToItem(std::uint8_t code) { return kCodeToItem[code]; }

// Reads selector 0's list. The lists differ only in the blanks after "R", which the erase removes,
// so the result is the same for any selector. Code 7 turns "bar    " into "bar", and code 39 gives
// "other".
std::string UnitCodeText(std::uint8_t code) {
  std::string text = UnitItems(0)[static_cast<std::size_t>(UnitCodeToItem(code))];
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string UnitCodeWords(std::uint8_t code) {
  return UnitCodeText(code) + " (unit " + std::to_string(code) + ")";
}

// Uses FindUnit rather than the item table, so code 39 gives kCurrent even though it shows as
// "other". Code 57 gives 0, which is a value and not none; code 9 gives none.
std::optional<std::uint8_t> UnitClassification(std::uint8_t code) {
  const UnitEntry* unit = FindUnit(code);
  if (!unit) return std::nullopt;
  return unit->classification;
}

// The exact pass decides whenever it finds exactly one unit; case is ignored only when it finds
// none or several. So "kPa" and "KPa" both give 12 on the exact pass, while "kpa" gives 12 only on
// the second pass. An empty or all-space name gives none without any search.
std::optional<std::uint8_t> UnitCodeNamed(std::string_view typed) {
  const std::string_view name = Trimmed(typed);
  if (name.empty()) return std::nullopt;
  if (const auto exact = OnlyUnitNamed(name, false)) return exact;
  return OnlyUnitNamed(name, true);
}

}  // namespace kv::hart
