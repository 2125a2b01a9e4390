/*
 * Checks the unit table, which maps each one-byte unit code to an item of a fixed list of unit
 * texts, with one "other" item for every code the list lacks. UnitItems gives four variants of the
 * list chosen by a selector, UnitCodeToItem picks a code's item, and UnitCodeText and
 * UnitCodeWords build readable text from it. UnitClassification tells which quantity a code
 * measures, and UnitCodeNamed goes the other way, from a typed name to a code. Where a claim
 * covers every code, the tests walk all 256.
 */
#include "hart/unit_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace kv::hart {
namespace {

// Item 14 holds the Rankine text "R" with trailing blanks, the one item whose blanks differ
// between selectors.
constexpr int kRankineItem = 14;

TEST(UnitTable, FourListsOf77ItemsDifferingOnlyInTheBlanksAfterR) {
  const char* rankine[] = {"R ", "R   ", "R     ", "R    "};
  const auto& first = UnitItems(0);
  // Each selector's list is compared item by item with selector 0's, skipping only the Rankine
  // item.
  for (int selector = 0; selector < 4; ++selector) {
    SCOPED_TRACE(testing::Message() << "selector " << selector);
    const auto& items = UnitItems(selector);
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kUnitItemCount));
    EXPECT_EQ(items[kRankineItem], rankine[selector]);
    for (int i = 0; i < kUnitItemCount; ++i) {
      if (i != kRankineItem) {
        EXPECT_EQ(items[i], first[i]) << "item " << i;
      }
    }
  }
}

// Texts are compared with their trailing blanks, which vary from item to item and belong to the
// item.
TEST(UnitTable, ItemTextsKeepTheirSpellingAndBlanks) {
  const struct {
    int item;
    const char* text;
  } cases[] = {
      {0, "inH20 "},
      {11, "MPa    "},
      {12, "\xE2\x84\x83  "},  // degrees Celsius sign
      {13, "\xE2\x84\x89  "},  // degrees Fahrenheit sign
      {38, "CuIn"},
      {55, "metTOM_min "},
      {69, "mewtom_meter  "},
      {74, "british_thermal_unit "},
      {75, "%"},
      {kOtherUnitItem, "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitItems(2)[c.item], c.text) << "item " << c.item;
}

// Codes and items run in different orders, code 237 landing at item 11 and code 15 at 16, so
// neither follows from the other's number; 39 and 75 have no item and fall to other.
TEST(UnitTable, CodeSelectsItsItemAndUnknownCodesSelectOther) {
  const struct {
    int code;
    int item;
  } cases[] = {
      {1, 0},
      {7, 6},
      {237, 11},
      {32, 12},
      {34, 14},
      {15, 16},
      {113, 38},
      {74, 54},
      {77, 55},
      {78, 56},
      {165, 74},
      {57, 75},
      // Kilograms per hour has no item: never a mass-per-minute unit.
      {75, kOtherUnitItem},
      {39, kOtherUnitItem},
      {0, kOtherUnitItem},
      {9, kOtherUnitItem},
      {250, kOtherUnitItem},
      {255, kOtherUnitItem},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnitCodeToItem(static_cast<std::uint8_t>(c.code)), c.item) << "code " << c.code;
  }
}

// The whole list: every item's code and text (trailing blanks included), and "other" for every
// code the list lacks. Texts are the first selector's; the others differ only after "R".
TEST(UnitTable, EveryItemAnswersToItsCodeAndEveryOtherCodeToOther) {
  const struct {
    int code;
    int item;
    const char* text;
  } units[] = {
      {1, 0, "inH20 "},
      {2, 1, "inhg  "},
      {3, 2, "FtH20  "},
      {4, 3, "mmH20 "},
      {5, 4, "mmHg   "},
      {6, 5, "psi   "},
      {7, 6, "bar    "},
      {8, 7, "mbar   "},
      {11, 8, "Pa     "},
      {12, 9, "KPa   "},
      {14, 10, "ATM    "},
      {237, 11, "MPa    "},
      {32, 12, "\xE2\x84\x83  "},
      {33, 13, "\xE2\x84\x89  "},
      {34, 14, "R "},
      {35, 15, "Kelvin "},
      {15, 16, "CuFt_min "},
      {16, 17, "gal_min  "},
      {17, 18, "l_min   "},
      {19, 19, "CuMtr_hr "},
      {24, 20, "l_s      "},
      {26, 21, "Cuft_s  "},
      {28, 22, "CuMtr_s  "},
      {131, 23, "CuMtr_min "},
      {136, 24, "gal_hr    "},
      {138, 25, "l_hr      "},
      {20, 26, "ft_s      "},
      {21, 27, "mtr_s    "},
      {114, 28, "in_s      "},
      {115, 29, "in_min    "},
      {116, 30, "ft_min   "},
      {120, 31, "mtr_hr    "},
      {40, 32, "gal      "},
      {41, 33, "liter    "},
      {43, 34, "CuMtr       "},
      {46, 35, "bbl      "},
      {111, 36, "CuYd     "},
      {112, 37, "CuFt      "},
      {113, 38, "CuIn"},
      {124, 39, "bbl_liq      "},
      {44, 40, "ft        "},
      {45, 41, "M    "},
      {47, 42, "in         "},
      {48, 43, "cm       "},
      {49, 44, "mm       "},
      {60, 45, "gram     "},
      {61, 46, "kg        "},
      {62, 47, "MetTon    "},
      {63, 48, "lb       "},
      {125, 49, "ounce     "},
      {70, 50, "g_s       "},
      {71, 51, "g_min     "},
      {72, 52, "g_hr     "},
      {73, 53, "kg_s     "},
      {74, 54, "kg_min   "},
      {77, 55, "metTOM_min "},  // metric tons per minute; 75 (kilograms per hour) is "other"
      {78, 56, "metton_hr  "},
      {80, 57, "lb_s       "},
      {81, 58, "lb_min     "},
      {82, 59, "lb_hr      "},
      {91, 60, "g_CuCM     "},
      {92, 61, "KG_CuMtr   "},
      {93, 62, "lb_gal    "},
      {94, 63, "lb_Cuft    "},
      {95, 64, "g_ml      "},
      {96, 65, "kb_l       "},
      {97, 66, "g_l        "},
      {54, 67, "centi_stokes "},
      {55, 68, "cpoise       "},
      {69, 69, "mewtom_meter  "},
      {89, 70, "deka_therm    "},
      {126, 71, "foot_pound_force "},
      {128, 72, "kilo_watt_hour    "},
      {164, 73, "mega_joule       "},
      {165, 74, "british_thermal_unit "},
      {57, 75, "%"},
  };
  // Codes from the table are collected so the sweep that follows can require other for every code
  // not among them.
  std::set<int> listed;
  for (const auto& u : units) {
    EXPECT_EQ(UnitCodeToItem(static_cast<std::uint8_t>(u.code)), u.item) << "code " << u.code;
    // at() throws on an item index past the end of the list, which fails the test instead of
    // reading out of range.
    EXPECT_EQ(UnitItems(0).at(static_cast<std::size_t>(u.item)), u.text) << "item " << u.item;
    listed.insert(u.code);
  }
  for (int code = 0; code < 256; ++code) {
    if (listed.count(code) == 0) {
      EXPECT_EQ(UnitCodeToItem(static_cast<std::uint8_t>(code)), kOtherUnitItem) << "code " << code;
    }
  }
  EXPECT_EQ(UnitItems(0).at(kOtherUnitItem), "other");
}

// UnitCodeText is the item text without its trailing blanks, and UnitCodeWords adds the code in
// decimal; codes with no item, 0 included, read as other.
TEST(UnitTable, UnitTextWithoutBlanksAndWithItsCode) {
  const struct {
    int code;
    const char* text;
    const char* words;
  } cases[] = {
      {7, "bar", "bar (unit 7)"},     {32, "\xE2\x84\x83", "\xE2\x84\x83 (unit 32)"},
      {34, "R", "R (unit 34)"},       {113, "CuIn", "CuIn (unit 113)"},
      {57, "%", "% (unit 57)"},       {39, "other", "other (unit 39)"},
      {0, "other", "other (unit 0)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnitCodeText(static_cast<std::uint8_t>(c.code)), c.text) << c.code;
    EXPECT_EQ(UnitCodeWords(static_cast<std::uint8_t>(c.code)), c.words) << c.code;
  }
}

TEST(UnitTable, EveryItemButOtherAnswersToExactlyOneCode) {
  std::map<int, int> codesPerItem;
  for (int code = 0; code < 256; ++code) {
    const int item = UnitCodeToItem(static_cast<std::uint8_t>(code));
    ASSERT_GE(item, 0);
    ASSERT_LT(item, kUnitItemCount);
    ++codesPerItem[item];
  }
  for (int item = 0; item < kOtherUnitItem; ++item) {
    EXPECT_EQ(codesPerItem[item], 1) << "item " << item;
  }
  // With one code for each of the kOtherUnitItem items before it, the remaining 256 minus
  // kOtherUnitItem codes all fall to other.
  EXPECT_EQ(codesPerItem[kOtherUnitItem], 256 - kOtherUnitItem);
}

// What a unit measures, as commands 8 and 9 classify it: the units of one quantity together,
// and none for a code the table does not know.
TEST(UnitTable, EachUnitMeasuresAQuantity) {
  // A code with no item can still be classified, as 75 and 39 are, and percent's classification of
  // 0 differs from having none; codes outside the table have none.
  const struct {
    int code;
    std::optional<int> classification;
  } cases[] = {
      {1, 65},
      {7, 65},
      {12, 65},
      {237, 65},  // pressure
      {32, 64},
      {33, 64},
      {35, 64},  // temperature
      {17, 66},
      {19, 66},
      {138, 66},  // volumetric flow
      {21, 67},
      {43, 68},
      {45, 69},
      {49, 69},
      {61, 71},  // velocity, volume, length, mass
      {74, 72},
      {77, 72},
      {75, 72},  // mass flow, kg/h without an item
      {91, 73},
      {55, 74},
      {165, 77},  // density, viscosity, energy
      {39, 84},   // mA, without an item
      {57, 0},    // percent: not classified
      {0, std::nullopt},
      {9, std::nullopt},
      {250, std::nullopt},
      {255, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = UnitClassification(static_cast<std::uint8_t>(c.code));
    // The result is turned into optional<int> so it compares with the expected value whatever
    // optional type it has.
    EXPECT_EQ(got ? std::optional<int>(*got) : std::nullopt, c.classification) << "code " << c.code;
  }
  for (int code = 0; code < 256; ++code) {
    if (UnitCodeToItem(static_cast<std::uint8_t>(code)) != kOtherUnitItem) {
      EXPECT_TRUE(UnitClassification(static_cast<std::uint8_t>(code))) << "listed code " << code;
    }
  }
}

// Surrounding blanks are dropped and case may differ, as "KPA" and "m" show, and a name may be a
// common spelling or the list's own text; a prefix such as "ba", a bare number, "other" and blank
// input give no code.
TEST(UnitTable, AUnitNameAsAPersonTypesIt) {
  const struct {
    const char* typed;
    std::optional<int> code;
  } cases[] = {
      {"bar", 7},
      {"kPa", 12},
      {"KPa", 12},  // the list's own text
      {"KPA", 12},  // no other unit differs from it by case alone
      {" bar ", 7},
      {"mbar", 8},
      {"MPa", 237},
      {"degC", 32},
      {"\xC2\xB0"
       "C",
       32},                  // °C
      {"\xE2\x84\x83", 32},  // ℃, the list's own
      {"degF", 33},
      {"K", 35},
      {"Kelvin", 35},
      {"m3/h", 19},
      {"CuMtr_hr", 19},
      {"l/min", 17},
      {"m", 45},
      {"M", 45},
      {"mm", 49},
      {"kg/min", 74},
      {"kg/h", 75},
      {"mA", 39},
      {"%", 57},
      {"percent", 57},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"other", std::nullopt},
      {"furlong", std::nullopt},
      {"7", std::nullopt},
      {"ba", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = UnitCodeNamed(c.typed);
    EXPECT_EQ(got ? std::optional<int>(*got) : std::nullopt, c.code) << "\"" << c.typed << "\"";
  }
}

}  // namespace
}  // namespace kv::hart
