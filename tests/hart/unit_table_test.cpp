#include "hart/unit_table.h"

#include <gtest/gtest.h>

#include <map>

namespace kv::hart {
namespace {

constexpr int kRankineItem = 14;

TEST(UnitTable, FourListsOf77ItemsDifferingOnlyInTheBlanksAfterR) {
  const char* rankine[] = {"R ", "R   ", "R     ", "R    "};
  const auto& first = UnitItems(0);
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

TEST(UnitTable, CodeSelectsItsItemAndUnknownCodesSelectOther) {
  const struct {
    int code;
    int item;
  } cases[] = {
      {1, 0},   {7, 6},   {237, 11}, {32, 12},  {34, 14}, {15, 16}, {113, 38},
      {74, 54}, {77, 55}, {78, 56},  {165, 74}, {57, 75},
      // Kilograms per hour has no item: never a mass-per-minute unit.
      {75, kOtherUnitItem},
      {39, kOtherUnitItem},      {0, kOtherUnitItem},        {9, kOtherUnitItem},
      {250, kOtherUnitItem},     {255, kOtherUnitItem},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnitCodeToItem(static_cast<std::uint8_t>(c.code)), c.item) << "code " << c.code;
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
  EXPECT_EQ(codesPerItem[kOtherUnitItem], 256 - kOtherUnitItem);
}

}  // namespace
}  // namespace kv::hart
