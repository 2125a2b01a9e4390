// "--fault malfunction": the instrument on channel 3 (TT-103) reports a field device
// malfunction in every reply and says what failed in command 48; the others stay well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instrument_exchange.h"
#include "sim/gateway.h"

namespace kv::sim {
namespace {

using test::Ask;
using test::AskInstrument;
using test::Bytes;
using test::FieldTexts;
using test::SelectInstrument;
using test::ValuesOf;

// The two status bits the reply check words as "device malfunction" and "more status available";
// the loop below expects exactly those two words.
constexpr std::uint8_t kMalfunctionAndMoreStatus = 0x90;
// Zero-based, as SelectInstrument takes it, so 2 is the third channel.
constexpr int kFailingChannel = 2;  // TT-103

TEST(SimInstrumentMalfunction, EveryReplyOfTheFailedInstrumentCarriesTheStatusBits) {
  Gateway gateway;
  gateway.FailInstrument(true);
  ASSERT_EQ(Ask(gateway, gw::TransparentChannelFrame(kFailingChannel)), "OK");
  // A command 0 sent before any identity is known already carries the malfunction status.
  const std::string shortReply = Ask(gateway, hart::Command0Frame(6, true));
  EXPECT_EQ(hart::CheckHartReply(shortReply, 0).deviceStatus, kMalfunctionAndMoreStatus)
      << test::Hex(shortReply);

  // Choosing the channel again repeats command 0, this time keeping the identity that the
  // long-frame requests below need.
  const hart::HartIdentity identity = SelectInstrument(gateway, kFailingChannel);
  // Every request expects code 0 except command 33, which answers 64, the code for a command the
  // instrument lacks. The status bits are expected even on that refusal. Command 9 sends one slot
  // byte.
  const struct {
    int command;
    std::string data;
    std::uint8_t responseCode;
  } requests[] = {{0, "", 0},  {1, "", 0},  {2, "", 0},  {3, "", 0},  {9, Bytes({0}), 0},
                  {13, "", 0}, {15, "", 0}, {20, "", 0}, {48, "", 0}, {33, "", 64}};
  for (const auto& r : requests) {
    SCOPED_TRACE(r.command);
    const hart::HartReplyCheck check = AskInstrument(gateway, identity, r.command, r.data);
    EXPECT_EQ(check.responseCode, r.responseCode);
    EXPECT_EQ(check.deviceStatus, kMalfunctionAndMoreStatus);
    EXPECT_EQ(check.statusWords,
              (std::vector<std::string>{"device malfunction", "more status available"}));
  }
}

TEST(SimInstrumentMalfunction, Command48AndCommand9SayWhatFailed) {
  Gateway gateway;
  gateway.FailInstrument(true);
  const hart::HartIdentity identity = SelectInstrument(gateway, kFailingChannel);
  // Only the first device-specific byte and standardized status 0 report the defect, while the
  // extended status names alert and failure. Every other field reads as clear.
  EXPECT_EQ(FieldTexts(AskInstrument(gateway, identity, 48)),
            (std::vector<std::string>{
                "Device-specific status=01 00 00 00 00 00",
                "Extended device status=device variable alert, failure",
                "Device operating mode=0",
                "Standardized status 0=electronic defect",
                "Standardized status 1=none",
                "Analog channel saturated=none",
                "Standardized status 2=none",
                "Standardized status 3=none",
                "Analog channel fixed=none",
                "More device-specific status=00 00 00 00 00 00 00 00 00 00 00",
            }));
  // The master that read the all-clear bytes last is warned that they changed.
  EXPECT_EQ(AskInstrument(gateway, identity, 48, std::string(25, '\0')).responseCode, 14);

  // Slots 0 and 1. The extended status byte must be 0x0A while each slot's top two status bits
  // stay zero, so the failure shows at device level, not as a bad variable.
  const auto variables =
      ValuesOf<hart::DeviceVariables>(AskInstrument(gateway, identity, 9, Bytes({0, 1})));
  EXPECT_EQ(variables.extendedStatus, 0x0A);
  ASSERT_EQ(variables.entries.size(), 2u);
  for (const hart::DeviceVariableSlot& slot : variables.entries)
    EXPECT_EQ(slot.status >> 6, 0) << "bad";
}

TEST(SimInstrumentMalfunction, OnlyThatInstrumentAndOnlyInThatMode) {
  // Fault on with the failing channel, fault on with channels 0 and 7, and fault off with the
  // failing channel: only the first case shows 0x90.
  const struct {
    bool fault;
    int channel;
    std::uint8_t status;
  } cases[] = {{true, 2, 0x90}, {true, 0, 0x00}, {true, 7, 0x00}, {false, 2, 0x00}};
  for (const auto& c : cases) {
    // Channels print 1-based, as the instrument names count them.
    SCOPED_TRACE(testing::Message() << "fault " << c.fault << ", channel " << c.channel + 1);
    Gateway gateway;
    gateway.FailInstrument(c.fault);
    const hart::HartIdentity identity = SelectInstrument(gateway, c.channel);
    const hart::HartReplyCheck check = AskInstrument(gateway, identity, 48);
    EXPECT_EQ(check.deviceStatus, c.status);
    const auto status = ValuesOf<hart::AdditionalStatus>(check);
    // The device-specific bytes are all zero exactly when the status is clear. The failing
    // instrument's first byte reads 01.
    EXPECT_EQ(status.deviceSpecific == std::string(6, '\0'), c.status == 0)
        << test::Hex(status.deviceSpecific);
  }
}

}  // namespace
}  // namespace kv::sim
