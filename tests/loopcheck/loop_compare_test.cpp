// One channel's loop compared: registers that carry the HART values in the channel's formats
// and coefficients pass, bracketed by two readings; each way a setting can be wrong fails with
// that cause named; values not sent, not used or not readable are told apart from mismatches.
#include "loopcheck/loop_compare.h"

#include <gtest/gtest.h>

#include <functional>

#include "sim/registers.h"

namespace kv::loopcheck {
namespace {

using Registers = std::array<std::uint16_t, modbus::kRegistersPerChannel>;
constexpr std::uint8_t kBar = 7, kDegreeCelsius = 32;

hart::DynamicVariables Dynamic(float current, std::array<float, 4> values) {
  hart::DynamicVariables d;
  d.loopCurrent = current;
  const std::uint8_t units[] = {kBar, kDegreeCelsius, kBar, 57};
  for (std::size_t i = 0; i < 4; ++i) d.variables.push_back({units[i], values[i], false});
  return d;
}

// 12 mA; PV 50 bar of 0..100; SV 21.5 degrees; TV 1.25 bar; QV 50 %.
HartSide Steady() {
  HartSide side;
  side.before = Dynamic(12, {50, 21.5f, 1.25f, 50});
  side.after = side.before;
  side.lowerRange = 0;
  side.upperRange = 100;
  return side;
}

gw::ChannelConfig Settings() {
  gw::ChannelConfig c;
  c.enable = true;
  c.dataFormats = {0, 1, 0, 0, 1};
  c.coefficients = {"1.000", "2.500", "10.00", "1.000"};
  return c;
}

// What a gateway set as `settings` publishes for `values` (current, then variables 1-4 as the
// instrument measured them).
Registers Published(const gw::ChannelConfig& settings, std::array<double, 5> values) {
  Registers r{};
  for (std::size_t i = 0; i < 5; ++i) {
    const double coefficient =
        i == 0 ? 1 : *modbus::ParseCoefficient(*settings.coefficients[i - 1]);
    const sim::RegisterPair pair =
        sim::EncodeValue(values[i] * coefficient, *settings.dataFormats[i]);
    r[2 * i] = pair[0];
    r[2 * i + 1] = pair[1];
  }
  return r;
}

const std::array<double, 5> kSteadyValues = {12, 50, 21.5, 1.25, 50};

TEST(LoopCompare, RegistersThatCarryTheHartValuesPass) {
  const ChannelCheck check =
      CompareChannel(2, Settings(), Steady(), Published(Settings(), kSteadyValues), Tolerances{});
  EXPECT_EQ(check.verdict, Verdict::Pass) << check.words;
  EXPECT_EQ(check.words, "pass");
  ASSERT_EQ(check.values.size(), 5u);
  EXPECT_EQ(check.values[0].name, "Loop current");
  EXPECT_EQ(check.values[0].unit, "mA");
  EXPECT_EQ(check.values[1].name, "Variable 1 (PV)");
  EXPECT_EQ(check.values[1].unit, "bar");
  for (const ValueCheck& v : check.values) {
    EXPECT_TRUE(v.compared && v.pass) << v.name;
    EXPECT_EQ(v.difference, 0) << v.name;
  }
}

// A value that moves between the two HART readings passes when the registers lie between them,
// and fails beyond the tolerance: 0.1 % of the span for the PV, of the magnitude for the others,
// 0.02 mA for the current.
TEST(LoopCompare, TheTwoReadingsBracketAMovingValueWithinTolerance) {
  HartSide moving = Steady();
  moving.after = Dynamic(12.4f, {52, 21.5f, 1.25f, 52});
  const struct {
    const char* name;
    std::array<double, 5> published;
    Verdict verdict;
    int failing;  // value index, or -1
  } cases[] = {
      {"between", {12.2, 51, 21.5, 1.25, 51}, Verdict::Pass, -1},
      {"PV within 0.1 bar above", {12.2, 52.09, 21.5, 1.25, 51}, Verdict::Pass, -1},
      {"PV beyond 0.1 bar", {12.2, 52.2, 21.5, 1.25, 51}, Verdict::Mismatch, 1},
      {"current beyond 0.02 mA", {12.45, 51, 21.5, 1.25, 51}, Verdict::Mismatch, 0},
      {"SV within 0.1 % of 21.5", {12.2, 51, 21.52, 1.25, 51}, Verdict::Pass, -1},
      {"SV beyond 0.1 % of 21.5", {12.2, 51, 21.55, 1.25, 51}, Verdict::Mismatch, 2},
  };
  for (const auto& c : cases) {
    const ChannelCheck check =
        CompareChannel(0, Settings(), moving, Published(Settings(), c.published), Tolerances{});
    EXPECT_EQ(check.verdict, c.verdict) << c.name << ": " << check.words;
    for (const ValueCheck& v : check.values)
      EXPECT_EQ(v.pass, v.valueIndex != c.failing) << c.name << ", " << v.name;
  }
}

// Each wrong setting is found by what makes the registers match.
TEST(LoopCompare, AMismatchNamesTheLikelyCause) {
  const struct {
    const char* name;
    std::function<void(gw::ChannelConfig& gateway)> gatewayDiffers;  // from the settings read
    std::vector<OtherValue> others;
    std::array<double, 5> published;
    const char* words;
  } cases[] = {
      {"word order",
       [](gw::ChannelConfig& g) { g.dataFormats[2] = 1; },
       {},
       kSteadyValues,
       "mismatch: Variable 2 (SV): HART 21.5, MODBUS "},
      {"integer read as float",
       [](gw::ChannelConfig& g) { g.dataFormats[1] = 2; },
       {},
       kSteadyValues,
       "matches read as Uint32"},
      {"coefficient",
       [](gw::ChannelConfig& g) { g.coefficients[0] = "25.00"; },
       {},
       kSteadyValues,
       "the gateway publishes it 25 times the measured value, not 1 times"},
      {"no coefficient",
       [](gw::ChannelConfig& g) { g.coefficients[1] = "1.000"; },
       {},
       kSteadyValues,
       "matches without the coefficient 2.500"},
      {"another channel",
       [](gw::ChannelConfig&) {},
       {{"channel 3 Variable 1 (PV)", 77, 77}},
       {12, 77, 21.5, 1.25, 50},
       "matches channel 3 Variable 1 (PV): the channel or its"},
  };
  for (const auto& c : cases) {
    gw::ChannelConfig gateway = Settings();
    c.gatewayDiffers(gateway);
    const ChannelCheck check = CompareChannel(
        0, Settings(), Steady(), Published(gateway, c.published), Tolerances{}, c.others);
    EXPECT_EQ(check.verdict, Verdict::Mismatch) << c.name;
    EXPECT_NE(check.words.find(c.words), std::string::npos) << c.name << ": " << check.words;
  }
  gw::ChannelConfig swapped = Settings();
  swapped.dataFormats[2] = 1;
  const ChannelCheck check =
      CompareChannel(0, Settings(), Steady(), Published(swapped, kSteadyValues), Tolerances{});
  EXPECT_EQ(check.values[2].words,
            "matches with word order FF2 FF1 FF4 FF3: the channel's data format for Variable 2 "
            "(SV) is wrong");
}

TEST(LoopCompare, WhatCannotBeComparedIsToldApartFromAMismatch) {
  HartSide pvOnly = Steady();
  pvOnly.before->variables.resize(1);
  pvOnly.after->variables.resize(1);
  ChannelCheck check =
      CompareChannel(0, Settings(), pvOnly, Published(Settings(), kSteadyValues), Tolerances{});
  EXPECT_EQ(check.verdict, Verdict::Pass) << check.words;
  EXPECT_EQ(check.values[2].words, "the instrument does not send it");
  EXPECT_FALSE(check.values[2].compared);

  HartSide notUsed = Steady();
  for (auto* side : {&notUsed.before, &notUsed.after}) (*side)->variables[3] = {250, 0, true};
  Registers registers = Published(Settings(), kSteadyValues);
  registers[8] = 0x7FA0;  // variable 4, "IEE754 (FF4 FF3 FF2 FF1)"
  registers[9] = 0x0000;
  gw::ChannelConfig settings = Settings();
  settings.dataFormats[4] = 0;
  check = CompareChannel(0, settings, notUsed, registers, Tolerances{});
  EXPECT_EQ(check.verdict, Verdict::Pass) << check.words;
  EXPECT_EQ(check.values[4].words, "not used on both sides");

  settings.coefficients[2] = "0.000";
  check = CompareChannel(0, settings, Steady(), Published(Settings(), kSteadyValues), Tolerances{});
  EXPECT_FALSE(check.values[3].compared);
  EXPECT_EQ(check.values[3].words, "coefficient 0.000");

  settings.enable = false;
  check = CompareChannel(0, settings, Steady(), Published(Settings(), kSteadyValues), Tolerances{});
  EXPECT_EQ(check.verdict, Verdict::NotEnabled);
  EXPECT_TRUE(check.values.empty());
}

}  // namespace
}  // namespace kv::loopcheck
