// One channel's loop compared: registers that carry the HART values in the channel's formats
// and coefficients pass, bracketed by two readings; each way a setting can be wrong fails with
// that cause named; values not sent, not used or not readable are told apart from mismatches.
#include "loopcheck/loop_compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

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

// Each wrong setting is found by what, set otherwise, reproduces the registers.
TEST(LoopCompare, AMismatchNamesTheCauseASettingReproduces) {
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
       "mismatch: Variable 2 (SV): HART 21.500 \u2103, MODBUS "},
      {"integer read as float",
       [](gw::ChannelConfig& g) { g.dataFormats[1] = 2; },
       {},
       kSteadyValues,
       "matches read as Uint32"},
      {"coefficient a decade off",
       [](gw::ChannelConfig& g) { g.coefficients[0] = "10.00"; },
       {},
       kSteadyValues,
       "the gateway publishes it 10 times the measured value, not 1 times: the coefficient for "
       "Variable 1 (PV) is wrong"},
      {"no coefficient",
       [](gw::ChannelConfig& g) { g.coefficients[1] = "1.000"; },
       {},
       kSteadyValues,
       "matches without the coefficient 2.500"},
      {"coefficient multiplied",
       [](gw::ChannelConfig& g) { g.coefficients[1] = "0.400"; },
       {},
       kSteadyValues,
       "matches when multiplied by the coefficient 2.500 instead of divided"},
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

// A register that no setting reproduces (a coefficient of no decade, a stale or drifting value)
// blames nothing: both values are shown and their ratio given as information.
TEST(LoopCompare, AMismatchNothingExplainsBlamesNoSetting) {
  const struct {
    const char* name;
    const char* gatewayCoefficient;  // of variable 1, read as "1.000"
    double publishedPv;              // HART reads 50 bar
    const char* words;
  } cases[] = {
      {"coefficient 25", "25.00", 50, "Variable 1 (PV): HART 50.00 bar, MODBUS 1250.00 bar"},
      {"stale value", "1.000", 48.7, "no setting explains it; the MODBUS value is 0.974 times"},
  };
  for (const auto& c : cases) {
    gw::ChannelConfig gateway = Settings();
    gateway.coefficients[0] = c.gatewayCoefficient;
    std::array<double, 5> values = kSteadyValues;
    values[1] = c.publishedPv;
    const ChannelCheck check =
        CompareChannel(0, Settings(), Steady(), Published(gateway, values), Tolerances{});
    EXPECT_EQ(check.verdict, Verdict::Mismatch) << c.name;
    EXPECT_NE(check.words.find(c.words), std::string::npos) << c.name << ": " << check.words;
    EXPECT_TRUE(check.values[1].words.starts_with("no setting explains it; the MODBUS value is "))
        << c.name << ": " << check.values[1].words;
    EXPECT_EQ(check.words.find("is wrong"), std::string::npos) << c.name << ": " << check.words;
  }
}

// A Uint32 register carries whole steps of 1 / coefficient: within one step of the HART
// interval (and the tolerance) it passes, rounded or truncated, and a step coarser than the
// tolerance is told; beyond a step it is a mismatch, and a measured value the format cannot
// hold is named.
TEST(LoopCompare, AUint32PassesWithinItsStep) {
  const struct {
    const char* name;
    int format;
    const char* coefficient;  // of variable 2, the SV
    float hartSv;
    std::uint32_t publishedSv;
    Verdict verdict;
    const char* words;  // in the channel's words
  } cases[] = {
      {"rounded down", 2, "1", 27.4f, 27, Verdict::Pass,
       "pass; Variable 2 (SV): resolution 1 \u2103: raise the coefficient for finer values"},
      {"rounded up", 3, "1", 27.6f, 28, Verdict::Pass, "resolution 1 \u2103"},
      {"truncated", 2, "1", 27.6f, 27, Verdict::Pass, "resolution 1 \u2103"},
      {"fine step", 2, "1000", 27.6f, 27600, Verdict::Pass, "pass"},
      {"a step too high", 2, "1", 27.6f, 29, Verdict::Mismatch, "no setting explains it"},
      {"a step too low", 3, "10", 27.6f, 274, Verdict::Mismatch, "no setting explains it"},
      {"a coefficient a decade off", 2, "1", 27.6f, 276, Verdict::Mismatch,
       "the gateway publishes it 10 times the measured value, not 1 times: the coefficient for "
       "Variable 2 (SV) is wrong"},
      {"negative", 2, "1", -3.2f, 0, Verdict::Mismatch,
       "the instrument measures -3.2 \u2103, which a Uint32 register cannot hold"},
  };
  for (const auto& c : cases) {
    gw::ChannelConfig settings = Settings();
    settings.dataFormats[2] = c.format;
    settings.coefficients[1] = c.coefficient;
    HartSide hart = Steady();
    for (auto* side : {&hart.before, &hart.after}) (*side)->variables[1].value = c.hartSv;
    Registers registers = Published(Settings(), kSteadyValues);
    const sim::RegisterPair pair = sim::EncodeValue(c.publishedSv, c.format);
    registers[4] = pair[0];
    registers[5] = pair[1];
    const ChannelCheck check = CompareChannel(0, settings, hart, registers, Tolerances{});
    EXPECT_EQ(check.verdict, c.verdict) << c.name << ": " << check.words;
    EXPECT_NE(check.words.find(c.words), std::string::npos) << c.name << ": " << check.words;
    const ValueCheck& sv = check.values[2];
    ASSERT_TRUE(sv.step) << c.name;
    EXPECT_DOUBLE_EQ(*sv.step, 1 / *modbus::ParseCoefficient(c.coefficient)) << c.name;
    EXPECT_EQ(sv.resolution.empty(), *sv.step < sv.tolerance - *sv.step) << c.name;
  }
}

// Nothing failed, but not every value was compared: "not proven" with the reason, never a pass.
TEST(LoopCompare, WhatCannotBeComparedIsNotProven) {
  const auto withoutVariables = [](HartSide& h) {
    h.before->variables.resize(1);
    h.after->variables.resize(1);
  };
  const struct {
    const char* name;
    std::function<void(HartSide&, gw::ChannelConfig&, Registers&)> change;
    const char* words;
  } cases[] = {
      {"an error reply: command 3 without values",
       [](HartSide& h, gw::ChannelConfig&, Registers&) {
         h.before = hart::DynamicVariables{};
         h.after = hart::DynamicVariables{};
       },
       "not proven: the instrument sent no values"},
      {"no reading", [](HartSide& h, gw::ChannelConfig&, Registers&) { h = HartSide{}; },
       "not proven: the instrument sent no values"},
      {"the PV only", [&](HartSide& h, gw::ChannelConfig&, Registers&) { withoutVariables(h); },
       "not proven: Variable 2 (SV): the instrument does not send it; the register holds 21.5"},
      {"a NaN loop current",
       [](HartSide& h, gw::ChannelConfig&, Registers&) {
         h.before->loopCurrent = std::numeric_limits<float>::quiet_NaN();
         h.after->loopCurrent = std::numeric_limits<float>::quiet_NaN();
       },
       "not proven: Loop current: the instrument sends NAN; the register holds 12"},
      {"format unknown",
       [](HartSide&, gw::ChannelConfig& s, Registers&) { s.dataFormats[3].reset(); },
       "not proven: Variable 3 (TV): format unknown"},
      {"coefficient unknown",
       [](HartSide&, gw::ChannelConfig& s, Registers&) { s.coefficients[2].reset(); },
       "not proven: Variable 3 (TV): coefficient unknown"},
      {"coefficient 0",
       [](HartSide&, gw::ChannelConfig& s, Registers&) { s.coefficients[2] = "0.000"; },
       "not proven: Variable 3 (TV): coefficient 0.000"},
      {"nothing used but the silent current",
       [](HartSide& h, gw::ChannelConfig& s, Registers& r) {
         for (auto* side : {&h.before, &h.after}) {
           (*side)->loopCurrent.reset();
           for (hart::UnitValue& v : (*side)->variables) v = {250, 0, true};
         }
         s.dataFormats = {0, 0, 0, 0, 0};
         for (std::size_t i = 0; i < r.size(); i += 2) {
           r[i] = 0x7FA0;  // "not used", IEEE 754 FF4 FF3 FF2 FF1
           r[i + 1] = 0;
         }
       },
       "not proven: Loop current: the instrument does not send it, and the register says not "
       "used; a pass needs the loop current compared"},
  };
  for (const auto& c : cases) {
    HartSide hart = Steady();
    gw::ChannelConfig settings = Settings();
    Registers registers = Published(Settings(), kSteadyValues);
    c.change(hart, settings, registers);
    const ChannelCheck check = CompareChannel(0, settings, hart, registers, Tolerances{});
    EXPECT_EQ(check.verdict, Verdict::NotProven) << c.name << ": " << check.words;
    EXPECT_NE(check.words.find(c.words), std::string::npos) << c.name << ": " << check.words;
  }

  HartSide notUsed = Steady();
  for (auto* side : {&notUsed.before, &notUsed.after}) (*side)->variables[3] = {250, 0, true};
  Registers registers = Published(Settings(), kSteadyValues);
  registers[8] = 0x7FA0;  // variable 4, "IEE754 (FF4 FF3 FF2 FF1)"
  registers[9] = 0x0000;
  gw::ChannelConfig settings = Settings();
  settings.dataFormats[4] = 0;
  ChannelCheck check = CompareChannel(0, settings, notUsed, registers, Tolerances{});
  EXPECT_EQ(check.verdict, Verdict::Pass) << check.words;
  EXPECT_EQ(check.values[4].words, "not used on both sides");

  settings.enable = false;
  check = CompareChannel(0, settings, Steady(), Published(Settings(), kSteadyValues), Tolerances{});
  EXPECT_EQ(check.verdict, Verdict::NotEnabled);
  EXPECT_TRUE(check.values.empty());
}

// "Not used" and NaN on one side against a number on the other: a mismatch that shows both
// sides, never a pass; a mismatch names what was not proven too.
TEST(LoopCompare, NotUsedOrNanAgainstANumberIsAMismatchShowingBothSides) {
  const struct {
    const char* name;
    bool hartQvNotUsed;
    std::uint16_t qvHigh;  // the QV's register pair as IEEE 754 FF4 FF3 FF2 FF1
    bool tvFormatUnknown;
    const char* words;
  } cases[] = {
      {"HART not used, a number in the register", true, 0x4248, false,
       "mismatch: Variable 4 (QV): HART not used, MODBUS 50; the instrument does not use it, yet "
       "the register holds 50"},
      {"a number from HART, not used in the register", false, 0x7FA0, false,
       "mismatch: Variable 4 (QV): HART 50.000 %, MODBUS not used; the register says not used"},
      {"NaN in the register", false, 0x7FC0, false,
       "mismatch: Variable 4 (QV): HART 50.000 %, MODBUS NAN; the register holds no number"},
      {"and a format unknown", false, 0x7FC0, true,
       "the register holds no number; not proven: Variable 3 (TV): format unknown"},
  };
  for (const auto& c : cases) {
    HartSide hart = Steady();
    if (c.hartQvNotUsed)
      for (auto* side : {&hart.before, &hart.after}) (*side)->variables[3] = {250, 0, true};
    gw::ChannelConfig settings = Settings();
    settings.dataFormats[4] = 0;
    if (c.tvFormatUnknown) settings.dataFormats[3].reset();
    Registers registers = Published(Settings(), kSteadyValues);
    registers[8] = c.qvHigh;
    registers[9] = 0;
    const ChannelCheck check = CompareChannel(0, settings, hart, registers, Tolerances{});
    EXPECT_EQ(check.verdict, Verdict::Mismatch) << c.name << ": " << check.words;
    EXPECT_NE(check.words.find(c.words), std::string::npos) << c.name << ": " << check.words;
    EXPECT_TRUE(check.values[4].compared && !check.values[4].pass) << c.name;
  }
}

// The numbers of a mismatch carry the digits their tolerance can tell, not a single's eight.
TEST(LoopCompare, TheWordsWriteTheDigitsTheToleranceTells) {
  HartSide moving = Steady();
  moving.before->loopCurrent = 18.226387f;
  moving.after->loopCurrent = 18.396f;
  const ChannelCheck check =
      CompareChannel(0, Settings(), moving,
                     Published(Settings(), {18.4174476776, 50, 21.5, 1.25, 50}), Tolerances{});
  EXPECT_EQ(check.verdict, Verdict::Mismatch) << check.words;
  EXPECT_NE(check.words.find("Loop current: HART 18.226 to 18.396 mA, MODBUS 18.417 mA "
                             "(difference 0.021 mA)"),
            std::string::npos)
      << check.words;
}

}  // namespace
}  // namespace kv::loopcheck
