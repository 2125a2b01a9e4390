// The link check, the system query and the system set commands, read back through the window's
// own frame builders and its system-reply decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gateway/channel_frames.h"
#include "gateway/channel_reply.h"
#include "gateway/system_frames.h"
#include "gateway/system_reply.h"
#include "sim/gateway.h"
#include "sim/sim_options.h"
#include "sim_test_support.h"

namespace kv::sim {
namespace {

using test::Ask;

// What the window shows after the system query, as one comparable value.
struct SystemView {
  // -1 marks a number the decoder did not supply; QuerySystem likewise turns missing strings into
  // "?".
  int baud = -1, parity = -1, mode = -1;
  std::string address, interval;
  // The defaulted equality lets a whole decoded view be checked in one EXPECT_EQ, and the printer
  // below shows both sides when it fails.
  bool operator==(const SystemView&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SystemView& v) {
  return os << "baud " << v.baud << " parity " << v.parity << " mode " << v.mode << " address '"
            << v.address << "' interval '" << v.interval << "'";
}

// The reply is decoded by the window's own decoder. An invalid or failed reply is reported but
// still returned, with its missing fields as -1 or "?", so the comparison that follows also fails.
SystemView QuerySystem(Gateway& gateway) {
  const std::string reply = Ask(gateway, gw::SystemQueryFrame());
  const gw::SystemReply decoded = gw::DecodeSystemReply(reply);
  EXPECT_TRUE(decoded.valid) << reply;
  EXPECT_FALSE(decoded.failure.has_value()) << reply;
  return {decoded.baudIndex.value_or(-1), decoded.parityIndex.value_or(-1),
          decoded.workingMode.value_or(-1), decoded.slaveAddress.value_or("?"),
          decoded.pollingInterval.value_or("?")};
}

// 9600 baud, no parity, transparent mode, slave 1, polling every 500 ms.
const SystemView kFactory{3, 0, 0, "001", "050"};

TEST(SimSystemCommands, FactorySettingsAreWhatTheWindowReads) {
  Gateway gateway;
  EXPECT_EQ(QuerySystem(gateway), kFactory);
}

// A set command frame and the view a fresh gateway must report after receiving it.
struct SetCase {
  const char* name;
  std::string frame;
  SystemView expected;
};

// Takes the view by value and applies one change, so each row states only how it differs from the
// factory view.
SystemView With(SystemView view, void (*change)(SystemView&)) {
  change(view);
  return view;
}

TEST(SimSystemCommands, EverySettingReadsBackAsSet) {
  // Rows that set the factory value (transparent mode) or a hot spot expect the factory view,
  // since the hot spot is not part of it. Slave 247 and polling 0 and 999 are the accepted edges;
  // slave 0 and 248 are refused in the error test.
  const SetCase cases[] = {
      {"MODBUS mode", gw::WorkingModeFrame(1), With(kFactory, [](SystemView& v) { v.mode = 1; })},
      {"transparent mode", gw::WorkingModeFrame(0), kFactory},
      {"slave 5", gw::SlaveAddressFrame(5),
       With(kFactory, [](SystemView& v) { v.address = "005"; })},
      {"slave 247", gw::SlaveAddressFrame(247),
       With(kFactory, [](SystemView& v) { v.address = "247"; })},
      {"polling 0", gw::PollingIntervalFrame(0),
       With(kFactory, [](SystemView& v) { v.interval = "000"; })},
      {"polling 999", gw::PollingIntervalFrame(999),
       With(kFactory, [](SystemView& v) { v.interval = "999"; })},
      {"57600 even", gw::Rs485Frame(6, 2),
       With(kFactory, [](SystemView& v) { v.baud = 6, v.parity = 2; })},
      {"1200 odd", gw::Rs485Frame(0, 1),
       With(kFactory, [](SystemView& v) { v.baud = 0, v.parity = 1; })},
      {"hot spot 00", gw::HotSpotFrame(0), kFactory},
      {"hot spot 01", gw::HotSpotFrame(1), kFactory},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a fresh gateway so settings from one row do not carry into the next.
    Gateway gateway;
    const std::string answer = Ask(gateway, c.frame);
    EXPECT_EQ(answer, "OK");
    // The answer may be taken in while a query is still pending: it must not decode as one.
    EXPECT_FALSE(gw::DecodeSystemReply(answer).valid);
    // The same "OK" must also be rejected by the channel-reply decoder, here for channel 0.
    EXPECT_FALSE(gw::DecodeChannelReply(answer, 0).valid);
    EXPECT_EQ(QuerySystem(gateway), c.expected);
  }
}

TEST(SimSystemCommands, SettingsAccumulateAndAnswerOnBothTransports) {
  Gateway gateway;
  // The four settings arrive alternately over TCP and serial, yet all land in one shared state.
  // The expected view combines them, with the address and interval zero-padded to three digits:
  // "012" and "250".
  EXPECT_EQ(Ask(gateway, gw::SlaveAddressFrame(12), Transport::Tcp), "OK");
  EXPECT_EQ(Ask(gateway, gw::PollingIntervalFrame(250), Transport::Serial), "OK");
  EXPECT_EQ(Ask(gateway, gw::WorkingModeFrame(1), Transport::Tcp), "OK");
  EXPECT_EQ(Ask(gateway, gw::Rs485Frame(4, 1), Transport::Serial), "OK");
  // The system query is still answered in MODBUS mode and over either link.
  EXPECT_EQ(QuerySystem(gateway), (SystemView{4, 1, 1, "012", "250"}));
  // Both transports must give a byte-for-byte identical system reply.
  EXPECT_EQ(Ask(gateway, gw::SystemQueryFrame(), Transport::Tcp),
            Ask(gateway, gw::SystemQueryFrame()));
}

TEST(SimSystemCommands, UnknownOrMalformedCommandsAnswerErrorAndChangeNothing) {
  // Each request is refused: values outside their range, a missing final "#", a frame repeated
  // twice in one request, unknown keys, a bare "QQS#", and factory frames whose serial is
  // negative, too short, lacks the comma or contains a letter.
  const std::string requests[] = {
      gw::WorkingModeFrame(2),
      gw::WorkingModeFrame(-1),  // "/" for no selection
      gw::SlaveAddressFrame(0),
      gw::SlaveAddressFrame(248),
      gw::SlaveAddressFrame(1000),  // ":00"
      gw::PollingIntervalFrame(-1),
      gw::Rs485Frame(7, 0),
      gw::Rs485Frame(3, 3),
      gw::Rs485Frame(-1, 0),
      "QQS#ADR:12#",
      "QQS#BA1:30",
      "QQS#MD:1#QQS#MD:1#",
      "QQS#YB:02#",
      "QQS#FOO:1#",
      "QQQ#QY#",
      "QQS#RESET",
      "PPPPPP#VAR",
      "VLTRAX#PCBSN:123,001#",
      gw::FactoryFrame(-5, 1),
      "VLTRAX#PCBSN:00000123001#",
      "VLTRAX#PCBSN:0000012x,001#",
      "hello",
      "QQS#",
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(request);
    Gateway gateway;
    // The snapshot joins the "PPPPPP#VAR#" answer with the system query, so a refused request must
    // leave both the board identity and the system settings untouched.
    const std::string before = Ask(gateway, "PPPPPP#VAR#") + Ask(gateway, gw::SystemQueryFrame());
    EXPECT_EQ(Ask(gateway, request), "ERR");
    EXPECT_EQ(Ask(gateway, "PPPPPP#VAR#") + Ask(gateway, gw::SystemQueryFrame()), before);
  }
}

TEST(SimSystemCommands, ARefusingGatewayAnswersErrorToEverySetCommandAndKeepsItsSettings) {
  Gateway gateway;
  gateway.RefuseSetCommands(true);
  // A snapshot of the system settings plus channel 0's parameters, taken before and after the
  // refused set commands.
  const auto settings = [&gateway] {
    return Ask(gateway, gw::SystemQueryFrame()) + Ask(gateway, gw::ChannelQueryFrame(0));
  };
  const std::string before = settings();
  // One system set, one channel set and the parameter reset: a refusing gateway answers ERR to all
  // three.
  for (const std::string& request :
       {gw::SlaveAddressFrame(5), gw::TransparentChannelFrame(2), gw::ParameterResetFrame()}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(Ask(gateway, request), "ERR");
  }
  EXPECT_EQ(settings(), before);
  EXPECT_NE(Ask(gateway, "PPPPPP#VAR#"), "ERR");  // queries and the link check are answered
}

// "--fault no-mode-restore": set to "Transparent Mode" it goes, out of it it does not, and it
// answers nothing to a working-mode set afterwards; other commands are answered as ever.
TEST(SimSystemCommands, AGatewayStuckInTransparentModeAnswersNoModeSetThere) {
  Gateway gateway;
  // The fault is applied to a gateway whose working mode is still the factory transparent mode.
  SetFault(gateway, Fault::NoModeRestore);
  // It starts in transparent mode, but has not been set to it yet.
  EXPECT_EQ(Ask(gateway, gw::WorkingModeFrame(1)), "OK");
  EXPECT_EQ(Ask(gateway, gw::WorkingModeFrame(0)), "OK");
  // Once it has been set to transparent, a working-mode set to either value gets no reply at all,
  // which Ask reports as "<silent>".
  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(Ask(gateway, gw::WorkingModeFrame(mode)), "<silent>");
  }
  // The mode stays transparent both in the internal state and in the system query reply.
  EXPECT_EQ(gateway.State().system.mode, WorkingMode::Transparent);
  EXPECT_EQ(Ask(gateway, gw::SlaveAddressFrame(5)), "OK");
  EXPECT_NE(Ask(gateway, gw::SystemQueryFrame()).find("MD:0"), std::string::npos);
}

TEST(SimSystemCommands, LinkCheckReportsVersionAndStoredBoardIdentity) {
  Gateway gateway;
  const std::string fresh = Ask(gateway, gw::LinkCheckFrame());
  const auto marker = fresh.find("QV:");
  ASSERT_NE(marker, std::string::npos) << fresh;
  // The first "#" after "QV:" must be more than three bytes past the marker's start, so at least
  // one version byte sits between them.
  EXPECT_GT(fresh.find_first_of('#', marker), marker + 3)
      << "a version follows the marker: " << fresh;
  // The link-check answer must not pass for a parameter reply.
  EXPECT_FALSE(gw::DecodeSystemReply(fresh).valid);
  EXPECT_FALSE(gw::DecodeChannelReply(fresh, 0).valid);

  struct Factory {
    std::int32_t serial, inspector;
    std::string shown;
  };
  // The serial is shown padded to eight digits and the inspector to three: 123 and 1 appear as
  // "00000123,001", while a nine-digit serial appears unchanged.
  const Factory cases[] = {{123, 1, "PCBSN:00000123,001"}, {123456789, 104, "PCBSN:123456789,104"}};
  for (const Factory& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Ask(gateway, gw::FactoryFrame(c.serial, c.inspector)), "OK");
    EXPECT_NE(Ask(gateway, gw::LinkCheckFrame()).find(c.shown), std::string::npos);
  }
}

TEST(SimSystemCommands, ResetRestoresEverySettingButKeepsTheBoardIdentity) {
  Gateway fresh;
  // fresh is never changed; it supplies the expected factory replies for comparison.
  Gateway gateway;
  const std::string changes[] = {
      gw::WorkingModeFrame(1),
      gw::SlaveAddressFrame(99),
      gw::PollingIntervalFrame(7),
      gw::Rs485Frame(1, 2),
      gw::BasicSettingsFrame({.channel = 4,
                              .enable = 0,
                              .readMode = 0,
                              .instrumentType = 0,
                              .preamble = 2,
                              .bufferClearTime = 77}),
      gw::DataFormatsFrame(4, {1, 3, 3, 2, 1}),
      gw::CoefficientsFrame(4, {"2", "3", "4", "5"}),
      gw::CustomCommandFrame(4, 2, 1, test::Bytes({0x82, 0x26})),
      gw::TransparentChannelFrame(6),
      gw::FactoryFrame(4711, 3),
  };
  // The changes cover system settings, channel 4's parameters, the transparent channel and the
  // board identity. Each must be accepted, or the reset would have nothing to undo.
  for (const std::string& change : changes) ASSERT_EQ(Ask(gateway, change), "OK") << change;
  // The identity is read after the factory frame, so it already carries serial 4711 and inspector
  // 3.
  const std::string identity = Ask(gateway, gw::LinkCheckFrame());
  // Channel 4 must really differ from the factory state first; otherwise the equality checks after
  // the reset would prove nothing.
  ASSERT_NE(Ask(gateway, gw::ChannelQueryFrame(4)), Ask(fresh, gw::ChannelQueryFrame(4)));

  EXPECT_EQ(Ask(gateway, gw::ParameterResetFrame()), "OK");

  EXPECT_EQ(QuerySystem(gateway), kFactory);
  // Every channel, not only the changed one, must match a fresh gateway's reply after the reset.
  for (int channel = 0; channel < kChannelCount; ++channel) {
    EXPECT_EQ(Ask(gateway, gw::ChannelQueryFrame(channel)),
              Ask(fresh, gw::ChannelQueryFrame(channel)))
        << channel;
  }
  EXPECT_EQ(gateway.State().transparentChannel, fresh.State().transparentChannel);
  // The link-check reply is unchanged, so the reset kept the board identity.
  EXPECT_EQ(Ask(gateway, gw::LinkCheckFrame()), identity);
}

}  // namespace
}  // namespace kv::sim
