// The engineering-unit list of the four unit selectors and the code lookup into it.
#include "hart/unit_table.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kv::hart {
namespace {

struct UnitEntry {
  std::uint8_t code;
  std::string_view text;
};

// Items 0..75 in list order with the HART unit code each one answers to; item 76 "other"
// takes every code not listed. Item 55 (metric tons per minute) is HART code 77; code 75
// (kilograms per hour) has no item of its own and falls to "other".
constexpr std::array<UnitEntry, kOtherUnitItem> kUnits{{
    {1, "inH20 "},                   // 0
    {2, "inhg  "},                   // 1
    {3, "FtH20  "},                  // 2
    {4, "mmH20 "},                   // 3
    {5, "mmHg   "},                  // 4
    {6, "psi   "},                   // 5
    {7, "bar    "},                  // 6
    {8, "mbar   "},                  // 7
    {11, "Pa     "},                 // 8
    {12, "KPa   "},                  // 9
    {14, "ATM    "},                 // 10
    {237, "MPa    "},                // 11
    {32, "\xE2\x84\x83  "},          // 12
    {33, "\xE2\x84\x89  "},          // 13
    {34, "R "},                      // 14
    {35, "Kelvin "},                 // 15
    {15, "CuFt_min "},               // 16
    {16, "gal_min  "},               // 17
    {17, "l_min   "},                // 18
    {19, "CuMtr_hr "},               // 19
    {24, "l_s      "},               // 20
    {26, "Cuft_s  "},                // 21
    {28, "CuMtr_s  "},               // 22
    {131, "CuMtr_min "},             // 23
    {136, "gal_hr    "},             // 24
    {138, "l_hr      "},             // 25
    {20, "ft_s      "},              // 26
    {21, "mtr_s    "},               // 27
    {114, "in_s      "},             // 28
    {115, "in_min    "},             // 29
    {116, "ft_min   "},              // 30
    {120, "mtr_hr    "},             // 31
    {40, "gal      "},               // 32
    {41, "liter    "},               // 33
    {43, "CuMtr       "},            // 34
    {46, "bbl      "},               // 35
    {111, "CuYd     "},              // 36
    {112, "CuFt      "},             // 37
    {113, "CuIn"},                   // 38
    {124, "bbl_liq      "},          // 39
    {44, "ft        "},              // 40
    {45, "M    "},                   // 41
    {47, "in         "},             // 42
    {48, "cm       "},               // 43
    {49, "mm       "},               // 44
    {60, "gram     "},               // 45
    {61, "kg        "},              // 46
    {62, "MetTon    "},              // 47
    {63, "lb       "},               // 48
    {125, "ounce     "},             // 49
    {70, "g_s       "},              // 50
    {71, "g_min     "},              // 51
    {72, "g_hr     "},               // 52
    {73, "kg_s     "},               // 53
    {74, "kg_min   "},               // 54
    {77, "metTOM_min "},             // 55
    {78, "metton_hr  "},             // 56
    {80, "lb_s       "},             // 57
    {81, "lb_min     "},             // 58
    {82, "lb_hr      "},             // 59
    {91, "g_CuCM     "},             // 60
    {92, "KG_CuMtr   "},             // 61
    {93, "lb_gal    "},              // 62
    {94, "lb_Cuft    "},             // 63
    {95, "g_ml      "},              // 64
    {96, "kb_l       "},             // 65
    {97, "g_l        "},             // 66
    {54, "centi_stokes "},           // 67
    {55, "cpoise       "},           // 68
    {69, "mewtom_meter  "},          // 69
    {89, "deka_therm    "},          // 70
    {126, "foot_pound_force "},      // 71
    {128, "kilo_watt_hour    "},     // 72
    {164, "mega_joule       "},      // 73
    {165, "british_thermal_unit "},  // 74
    {57, "%"},                       // 75
}};

constexpr int kRankineItem = 14;
// The four selectors were filled separately and differ only in the blanks after "R".
constexpr std::array<std::string_view, 4> kRankineTexts{"R ", "R   ", "R     ", "R    "};

constexpr std::array<std::uint8_t, 256> MakeCodeToItem() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kOtherUnitItem);
  for (std::size_t item = 0; item < kUnits.size(); ++item) {
    table[kUnits[item].code] = static_cast<std::uint8_t>(item);
  }
  return table;
}

constexpr bool CodesAreDistinct() {
  for (std::size_t a = 0; a < kUnits.size(); ++a) {
    for (std::size_t b = a + 1; b < kUnits.size(); ++b) {
      if (kUnits[a].code == kUnits[b].code) return false;
    }
  }
  return true;
}
static_assert(CodesAreDistinct(), "a unit code may select only one item");

constexpr std::array<std::uint8_t, 256> kCodeToItem = MakeCodeToItem();

std::vector<std::string> MakeItems(int selector) {
  std::vector<std::string> items;
  items.reserve(kUnitItemCount);
  for (const UnitEntry& unit : kUnits) items.emplace_back(unit.text);
  items.emplace_back("other");
  items[kRankineItem] = std::string(kRankineTexts[static_cast<std::size_t>(selector)]);
  return items;
}

}  // namespace

const std::vector<std::string>& UnitItems(int selector) {
  static const std::array<std::vector<std::string>, 4> lists{MakeItems(0), MakeItems(1),
                                                             MakeItems(2), MakeItems(3)};
  return lists[static_cast<std::size_t>(std::clamp(selector, 0, 3))];
}

int UnitCodeToItem(std::uint8_t code) { return kCodeToItem[code]; }

std::string UnitCodeText(std::uint8_t code) {
  std::string text = UnitItems(0)[static_cast<std::size_t>(UnitCodeToItem(code))];
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string UnitCodeWords(std::uint8_t code) {
  return UnitCodeText(code) + " (unit " + std::to_string(code) + ")";
}

}  // namespace kv::hart
