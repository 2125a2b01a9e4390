// What a loop check against the simulator relies on (values that stay in range and move slowly)
// and the loop faults that make it fail: a value in the other word order, a value with a wrong
// coefficient, an instrument that never answers over HART.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "instrument_exchange.h"
#include "modbus/read_request.h"
#include "modbus/register_values.h"
#include "modbus/reply_check.h"
#include "modbus_reading.h"
#include "sim/gateway.h"
#include "sim/hart_instrument.h"
#include "sim/loop_faults.h"
#include "sim/process_values.h"
#include "sim/registers.h"
#include "sim/sim_options.h"

namespace kv::sim {
namespace {

using test::Ask;
using test::AskInstrument;
using test::kMoment;
using test::SelectInstrument;
using test::UniversalRequest;
using test::ValuesOf;

using test::ReadAllRegisters;

const std::array<std::string, 4> kCoefficients = {"2.5", "4", "0.5", "8"};

// Value `index` as the registers order them: the loop current, then variables 1-4.
double ValueAt(const ProcessValues& values, int index) {
  return index == 0 ? values.loopCurrent : values.variables.at(static_cast<std::size_t>(index - 1));
}

// Whether the pair, decoded in `format`, holds `measured` as published with `coefficient`: a
// float to its precision, a Uint32 to the nearest whole number and never below zero.
bool Holds(std::uint16_t first, std::uint16_t second, int format, double coefficient,
           double measured) {
  const double decoded = modbus::PairValue(first, second, *modbus::DataFormatAt(format));
  const double published = measured * coefficient;
  if (format == kFloatHighWordFirst || format == kFloatLowWordFirst)
    return std::abs(decoded - published) <= 1e-6 * std::max(1.0, std::abs(published));
  return std::abs(decoded - std::max(published, 0.0)) <= 0.5;
}

enum class Wrong { WordOrder, Coefficient };

struct FaultyValue {
  int channel, value;
  Wrong wrong;
};

struct FaultCase {
  const char* name;
  std::function<void(Gateway&)> set;
  std::vector<FaultyValue> faulty;
};

std::function<void(Gateway&)> ByOption(const char* name) {
  return [name](Gateway& gateway) {
    const ParsedOptions parsed = ParseOptions({"--fault", name});
    ASSERT_EQ(parsed.error, "");
    SetFault(gateway, parsed.options.fault);
  };
}

// A data format and the same type in the other word order.
struct FormatCase {
  int format, otherOrder;
};

TEST(SimLoopFaults, OnlyTheFaultyValueNeedsTheOtherWordOrderOrTheWrongFactor) {
  const FaultyValue wordOrder{kWrongWordOrderChannel, kWrongWordOrderValue, Wrong::WordOrder};
  const FaultyValue coefficient{kWrongCoefficientChannel, kWrongCoefficientValue,
                                Wrong::Coefficient};
  const FaultCase faults[] = {
      {"no fault", ByOption("none"), {}},
      {"--fault word-order", ByOption("word-order"), {wordOrder}},
      {"--fault coefficient", ByOption("coefficient"), {coefficient}},
      // The silent instrument's registers are published as ever.
      {"--fault silent-instrument", ByOption("silent-instrument"), {}},
      {"every loop fault at once",
       [](Gateway& gateway) {
         gateway.PublishWrongWordOrder(true);
         gateway.PublishWrongCoefficient(true);
         gateway.SilenceInstrument(true);
       },
       {wordOrder, coefficient}},
  };
  const FormatCase formats[] = {{kFloatHighWordFirst, kFloatLowWordFirst},
                                {kFloatLowWordFirst, kFloatHighWordFirst},
                                {kUint32HighWordFirst, kUint32LowWordFirst},
                                {kUint32LowWordFirst, kUint32HighWordFirst}};
  for (const FaultCase& fault : faults) {
    for (const FormatCase& f : formats) {
      SCOPED_TRACE(testing::Message() << fault.name << ", format " << f.format);
      Gateway gateway;
      fault.set(gateway);
      // The loop current is always a float.
      const int current = f.format == kFloatLowWordFirst || f.format == kUint32LowWordFirst
                              ? kFloatLowWordFirst
                              : kFloatHighWordFirst;
      for (int c = 0; c < kChannelCount; ++c) {
        ASSERT_EQ(Ask(gateway,
                      gw::DataFormatsFrame(c, {current, f.format, f.format, f.format, f.format})),
                  "OK");
        ASSERT_EQ(Ask(gateway, gw::CoefficientsFrame(c, kCoefficients)), "OK");
      }
      ASSERT_EQ(Ask(gateway, gw::WorkingModeFrame(1)), "OK");
      const std::vector<std::uint16_t> registers = ReadAllRegisters(gateway);
      ASSERT_EQ(registers.size(), static_cast<std::size_t>(kRegisterCount));

      for (int c = 0; c < kChannelCount; ++c) {
        const ProcessValues values = ChannelProcessValues(c, kMoment);
        for (int i = 0; i < 5; ++i) {
          SCOPED_TRACE(testing::Message() << "channel " << c + 1 << ", value " << i);
          const std::uint16_t first = registers[c * kRegistersPerChannel + 2 * i];
          const std::uint16_t second = registers[c * kRegistersPerChannel + 2 * i + 1];
          const int format = i == 0 ? current : f.format;
          const double coefficient = i == 0 ? 1.0 : std::stod(kCoefficients[i - 1]);
          const double measured = ValueAt(values, i);
          const auto faulty =
              std::find_if(fault.faulty.begin(), fault.faulty.end(),
                           [&](const FaultyValue& v) { return v.channel == c && v.value == i; });
          EXPECT_EQ(Holds(first, second, format, coefficient, measured),
                    faulty == fault.faulty.end())
              << "with the configured format and coefficient";
          if (faulty == fault.faulty.end()) continue;
          if (faulty->wrong == Wrong::WordOrder) {
            EXPECT_TRUE(Holds(first, second, f.otherOrder, coefficient, measured));
          } else {
            EXPECT_TRUE(
                Holds(first, second, format, coefficient * kWrongCoefficientFactor, measured));
          }
        }
      }
    }
  }
}

TEST(SimLoopFaults, TheSilentInstrumentAnswersNoHartFrameWhileTheOthersDo) {
  const struct {
    bool silenced;
    int channel;
  } cases[] = {{true, kSilentInstrumentChannel},
               {true, 0},
               {true, kSilentInstrumentChannel + 1},
               {false, kSilentInstrumentChannel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "silenced " << c.silenced << ", channel " << c.channel + 1);
    Gateway gateway;
    gateway.SilenceInstrument(c.silenced);
    ASSERT_EQ(Ask(gateway, gw::TransparentChannelFrame(c.channel)), "OK");
    const bool answers = !(c.silenced && c.channel == kSilentInstrumentChannel);
    const hart::HartIdentity identity = InstrumentIdentity(c.channel);
    for (const std::string& request :
         {hart::Command0Frame(test::kPreambleSetting, true), UniversalRequest(identity, 0),
          UniversalRequest(identity, 3), UniversalRequest(identity, 15)}) {
      SCOPED_TRACE(test::Hex(request));
      EXPECT_EQ(gateway.Handle(request, Transport::Serial, kMoment).has_value(), answers);
      EXPECT_EQ(gateway.Handle(request, Transport::Tcp, kMoment).has_value(), answers);
    }
    // The gateway itself still answers.
    EXPECT_NE(Ask(gateway, gw::LinkCheckFrame()).find("QV:"), std::string::npos);
  }
}

// "--fault busy-instrument": that instrument answers command 3 "device is busy" without data and
// every other command as ever; the other instruments' command 3 is untouched.
TEST(SimLoopFaults, TheBusyInstrumentAnswersCommand3BusyWithoutValues) {
  for (const int channel : {kBusyInstrumentChannel, kBusyInstrumentChannel - 1}) {
    SCOPED_TRACE(testing::Message() << "channel " << channel + 1);
    Gateway gateway;
    ByOption("busy-instrument")(gateway);
    const hart::HartIdentity identity = SelectInstrument(gateway, channel);
    const hart::HartReplyCheck command3 = AskInstrument(gateway, identity, 3);
    const bool busy = channel == kBusyInstrumentChannel;
    EXPECT_EQ(command3.responseCode, busy ? 32 : 0);
    EXPECT_EQ(command3.byteCount, busy ? 2 : 26);
    EXPECT_EQ(AskInstrument(gateway, identity, 15).responseCode, 0);
  }
}

TEST(SimLoopCheck, ValuesStayInTheirRangeAndMoveNoFasterThanTheShortestPeriodAllows) {
  constexpr double kStepSeconds = 1;
  constexpr double kSpanSeconds = 1800;  // two of the longest periods
  for (int channel = 0; channel < kChannelCount; ++channel) {
    SCOPED_TRACE(testing::Message() << "channel " << channel + 1);
    Gateway gateway;
    const hart::HartIdentity identity = SelectInstrument(gateway, channel);
    const auto range = ValuesOf<hart::DeviceInformation>(AskInstrument(gateway, identity, 15));
    ASSERT_TRUE(range.lowerRangeValue && range.upperRangeValue);

    struct Track {
      double low = std::numeric_limits<double>::max();
      double high = std::numeric_limits<double>::lowest();
      double fastest = 0;  // per step
    };
    std::array<Track, 5> tracks{};
    ProcessValues before = ChannelProcessValues(channel, 0);
    for (double t = 0; t <= kSpanSeconds; t += kStepSeconds) {
      const ProcessValues now = ChannelProcessValues(channel, t);
      for (int i = 0; i < 5; ++i) {
        Track& track = tracks[static_cast<std::size_t>(i)];
        track.low = std::min(track.low, ValueAt(now, i));
        track.high = std::max(track.high, ValueAt(now, i));
        track.fastest = std::max(track.fastest, std::abs(ValueAt(now, i) - ValueAt(before, i)));
      }
      before = now;
    }
    EXPECT_GE(tracks[1].low, *range.lowerRangeValue) << "the primary variable";
    EXPECT_LE(tracks[1].high, *range.upperRangeValue) << "the primary variable";
    EXPECT_GE(tracks[0].low, 4.0) << "mA";
    EXPECT_LE(tracks[0].high, 20.0) << "mA";
    EXPECT_GE(tracks[4].low, 0.0) << "percent of range";
    EXPECT_LE(tracks[4].high, 100.0) << "percent of range";
    // A sine wave of period T moves by at most pi * step / T of its swing in a step; the
    // samples miss the crests by a little, so the swing they show is a little short.
    constexpr double kCrestsMissed = 1e-3;
    for (int i = 0; i < 5; ++i) {
      const Track& track = tracks[static_cast<std::size_t>(i)];
      EXPECT_LE(track.fastest, std::numbers::pi * kStepSeconds / kShortestPeriodSeconds *
                                   (track.high - track.low) * (1 + kCrestsMissed))
          << "value " << i;
    }
  }
}

// Held values: any value between two readings less than a hold apart is one of the two, however
// the process moves; without a hold a crest between them breaks that.
TEST(SimLoopCheck, HeldValuesAreBracketedByTwoReadingsLessThanAHoldApart) {
  constexpr int kHold = 30;
  constexpr double kSpan = 12;  // a whole loop check over a slow line
  const auto pv = [](int channel, double seconds, int hold) {
    return ChannelProcessValues(channel, HeldSeconds(seconds, hold)).variables[0];
  };
  int unheldOutside = 0;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    for (double start = 0; start < 900; start += 7) {
      for (double at = start; at <= start + kSpan; at += 0.5) {
        const double first = pv(channel, start, kHold), second = pv(channel, start + kSpan, kHold);
        const double held = pv(channel, at, kHold);
        EXPECT_TRUE(held == first || held == second) << channel << " " << start << " " << at;
        const double a = pv(channel, start, 0), b = pv(channel, start + kSpan, 0);
        const double unheld = pv(channel, at, 0);
        if (unheld < std::min(a, b) || unheld > std::max(a, b)) ++unheldOutside;
      }
    }
  }
  EXPECT_GT(unheldOutside, 0) << "the smooth process never passed a crest: the test shows nothing";
  EXPECT_EQ(HeldSeconds(59.9, 30), 30);
  EXPECT_EQ(HeldSeconds(59.9, 0), 59.9);
}

}  // namespace
}  // namespace kv::sim
