// Command 40: the fixed loop current is what commands 2, 3 and 9 read and what the gateway
// publishes, with "loop current fixed" set, until command 40 with 0. An instrument in multidrop
// keeps its 4 mA and refuses it; "--fault current-scale" publishes one channel's current
// scaled wrongly, which a test at 4 and 20 mA finds and one at 12 mA does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/ieee754_single.h"
#include "gateway/channel_frames.h"
#include "hart/hart_constants.h"
#include "hart/hart_frames.h"
#include "hart/write_requests.h"
#include "instrument_exchange.h"
#include "modbus_reading.h"
#include "sim/gateway.h"
#include "sim/hart_instrument.h"
#include "sim/loop_faults.h"
#include "sim/process_values.h"
#include "sim/sim_options.h"

namespace kv::sim {
namespace {

using test::Ask;
using test::AskInstrument;
using test::Bytes;
using test::FieldTexts;
using test::kMoment;
using test::PublishedCurrent;
using test::SelectInstrument;
using test::ValuesOf;

// The device-status bit expected while the current is fixed, and only then.
constexpr std::uint8_t kFixed = hart::kLoopCurrentFixedBit;

// Sends command 40 to the selected instrument with the data FixedCurrentRequest builds for the
// given milliamperes.
hart::HartReplyCheck FixCurrent(Gateway& gateway, const hart::HartIdentity& identity,
                                double milliamperes) {
  return AskInstrument(gateway, identity, 40, hart::FixedCurrentRequest(milliamperes).data);
}

// The loop current as commands 2, 3 and 9 (device variable 245) read it.
struct CurrentReadings {
  float command2, command3, command9;
  std::uint8_t status;
};
// Reads the loop current three ways; a missing value reads -1 and a missing device status 0xFF, so
// an absent answer never passes for a reading.
CurrentReadings ReadCurrent(Gateway& gateway, const hart::HartIdentity& identity) {
  const hart::HartReplyCheck two = AskInstrument(gateway, identity, 2);
  const auto three = ValuesOf<hart::DynamicVariables>(AskInstrument(gateway, identity, 3));
  const auto nine =
      ValuesOf<hart::DeviceVariables>(AskInstrument(gateway, identity, 9, Bytes({245})));
  return {ValuesOf<hart::LoopCurrentAndPercent>(two).loopCurrent.value_or(-1),
          three.loopCurrent.value_or(-1), nine.entries.empty() ? -1 : nine.entries[0].value.value,
          two.deviceStatus.value_or(0xFF)};
}

TEST(SimFixedCurrent, TheFixedCurrentIsReadAndPublishedUntilCommand40With0) {
  constexpr int kChannel = 1;
  Gateway gateway;
  const hart::HartIdentity identity = SelectInstrument(gateway, kChannel);
  // The current the instrument drives from its PV; it must differ from 12 so that fixing 12 mA
  // shows a change.
  const double following = ChannelProcessValues(kChannel, kMoment).loopCurrent;
  ASSERT_NE(following, 12.0);
  // 3.6 and 21 mA, just past 4 and 20, are accepted here, unlike the values the next test refuses.
  for (const double fixed : {12.0, 3.6, 21.0, 4.0, 20.0}) {
    SCOPED_TRACE(fixed);
    const hart::HartReplyCheck reply = FixCurrent(gateway, identity, fixed);
    EXPECT_EQ(reply.responseCode, 0);
    EXPECT_EQ(reply.deviceStatus, kFixed);
    EXPECT_EQ(ValuesOf<hart::FixedCurrent>(reply).milliamperes, static_cast<float>(fixed));
    const CurrentReadings read = ReadCurrent(gateway, identity);
    EXPECT_EQ(read.command2, static_cast<float>(fixed));
    EXPECT_EQ(read.command3, static_cast<float>(fixed));
    EXPECT_EQ(read.command9, static_cast<float>(fixed));
    EXPECT_EQ(read.status, kFixed);
    EXPECT_EQ(PublishedCurrent(gateway, kChannel), static_cast<float>(fixed));
    // The neighbouring channel is not affected by the fix.
    EXPECT_NEAR(PublishedCurrent(gateway, kChannel - 1),
                ChannelProcessValues(kChannel - 1, kMoment).loopCurrent, 1e-5)
        << "another channel follows its PV";
  }
  // Command 48 names the fixed channel as one of its status texts.
  const std::vector<std::string> status = FieldTexts(AskInstrument(gateway, identity, 48));
  EXPECT_NE(std::find(status.begin(), status.end(), "Analog channel fixed=channel 1"),
            status.end());

  // Command 40 with 0 leaves fixed mode: the status bit clears and every reading follows the PV
  // again.
  const hart::HartReplyCheck left = FixCurrent(gateway, identity, 0);
  EXPECT_EQ(left.responseCode, 0);
  EXPECT_EQ(left.deviceStatus, 0);
  const CurrentReadings read = ReadCurrent(gateway, identity);
  EXPECT_NEAR(read.command2, following, 1e-5);
  EXPECT_NEAR(read.command3, following, 1e-5);
  EXPECT_EQ(read.status, 0);
  EXPECT_NEAR(PublishedCurrent(gateway, kChannel), following, 1e-5);
}

TEST(SimFixedCurrent, ACurrentTheOutputCannotDriveIsRefused) {
  const struct {
    float asked;
    std::uint8_t code;
  } cases[] = {{25, 3}, {21.5f, 3}, {3.5f, 4}, {1, 4}, {-4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    Gateway gateway;
    const hart::HartIdentity identity = SelectInstrument(gateway, 0);
    // SingleBytes builds the request data straight from the float asked for.
    const hart::HartReplyCheck reply = AskInstrument(gateway, identity, 40, SingleBytes(c.asked));
    EXPECT_EQ(reply.responseCode, c.code);
    EXPECT_EQ(reply.deviceStatus, 0);
    EXPECT_NEAR(ReadCurrent(gateway, identity).command3,
                ChannelProcessValues(0, kMoment).loopCurrent, 1e-5);
  }
}

// "--fault multidrop": FT-105 at polling address 3, its current parked at 4 mA.
TEST(SimFixedCurrent, AnInstrumentInMultidropKeeps4MilliamperesAndRefusesCommand40) {
  const ParsedOptions parsed = ParseOptions({"--fault", "multidrop"});
  ASSERT_EQ(parsed.error, "");
  Gateway gateway;
  SetFault(gateway, parsed.options.fault);
  // The multidrop channel must be made transparent first so the HART frames reach its instrument.
  ASSERT_EQ(Ask(gateway, gw::TransparentChannelFrame(kMultidropChannel)), "OK");
  EXPECT_FALSE(gateway.Handle(hart::Command0Frame(6, true), Transport::Serial, kMoment))
      << "nobody at polling address 0";
  // Command 0 at its polling address finds it.
  const std::string found = Ask(gateway, hart::Command0Frame(6, true, kMultidropPollingAddress));
  const hart::HartReplyCheck identityReply = hart::CheckHartReply(found, 0);
  EXPECT_EQ(identityReply.responseCode, 0) << test::Hex(found);
  EXPECT_EQ(identityReply.deviceStatus, kFixed);
  EXPECT_EQ(test::At(found, kReplyPreambles + 1), 0x80 | kMultidropPollingAddress)
      << "its address echoed";

  const hart::HartIdentity identity = InstrumentIdentity(kMultidropChannel);
  for (const double asked : {12.0, 0.0}) {
    const hart::HartReplyCheck reply = FixCurrent(gateway, identity, asked);
    // Both fixing 12 mA and leaving with 0 are refused with 11.
    EXPECT_EQ(reply.responseCode, 11) << asked;
    EXPECT_EQ(reply.responseWords, "in multidrop mode: the current cannot be fixed (code 11)");
  }
  const CurrentReadings read = ReadCurrent(gateway, identity);
  EXPECT_EQ(read.command2, 4.0f);
  EXPECT_EQ(read.command3, 4.0f);
  // The fixed bit stays set although command 40 was refused: the parked 4 mA counts as fixed.
  EXPECT_EQ(read.status, kFixed);
  EXPECT_EQ(FieldTexts(AskInstrument(gateway, identity, 7)),
            (std::vector<std::string>{"Polling address=3", "Loop current mode=disabled"}));
  EXPECT_EQ(PublishedCurrent(gateway, kMultidropChannel), 4.0);

  // The others are on their own loops, at polling address 0.
  const hart::HartIdentity other = SelectInstrument(gateway, 0);
  // An instrument on another channel still accepts command 40, so only the multidrop one refuses.
  EXPECT_EQ(FixCurrent(gateway, other, 12).responseCode, 0);
}

// "--fault current-scale": PT-101's current register is 12 mA + 1.05 x (current - 12 mA).
TEST(SimFixedCurrent, AWronglyScaledCurrentShowsAt4And20MilliamperesNotAt12) {
  const ParsedOptions parsed = ParseOptions({"--fault", "current-scale"});
  ASSERT_EQ(parsed.error, "");
  // Expected published = 12 + 1.05 × (fixed − 12): 4 gives 12 − 8.4 = 3.6, 20 gives 20.4, 12 gives
  // 12 unchanged, which is why a test at 12 mA misses it. The next channel and a gateway without
  // the fault publish the fixed value.
  const struct {
    bool fault;
    int channel;
    double fixed, published;
  } cases[] = {
      {true, kWrongCurrentScaleChannel, 4, 3.6},     {true, kWrongCurrentScaleChannel, 12, 12},
      {true, kWrongCurrentScaleChannel, 20, 20.4},   {true, kWrongCurrentScaleChannel + 1, 4, 4},
      {true, kWrongCurrentScaleChannel + 1, 20, 20}, {false, kWrongCurrentScaleChannel, 4, 4},
      {false, kWrongCurrentScaleChannel, 20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fault " << c.fault << ", channel " << c.channel + 1 << ", "
                                    << c.fixed << " mA");
    Gateway gateway;
    if (c.fault) SetFault(gateway, parsed.options.fault);
    const hart::HartIdentity identity = SelectInstrument(gateway, c.channel);
    ASSERT_EQ(FixCurrent(gateway, identity, c.fixed).responseCode, 0);
    // The instrument reads the fixed value unscaled; only the published current is scaled.
    EXPECT_EQ(ReadCurrent(gateway, identity).command3, static_cast<float>(c.fixed))
        << "the instrument itself is right";
    EXPECT_NEAR(PublishedCurrent(gateway, c.channel), c.published, 1e-5);
  }
}

}  // namespace
}  // namespace kv::sim
