// The HART instruments behind the channels in transparent mode, read back through the window's
// own HART frame builders and reply decoders.
#include "sim/hart_instrument.h"

#include <gtest/gtest.h>

#include <cmath>

#include "codec/float_text.h"
#include "codec/ieee754_single.h"
#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "hart/hart_frames.h"
#include "hart/hart_reply.h"
#include "hart/unit_table.h"
#include "sim/gateway.h"
#include "sim/process_values.h"
#include "sim_test_support.h"

namespace kv::sim {
namespace {

using test::Ask;
using test::At;
using test::Bytes;
using test::Hex;
using test::kMoment;

// Checks a reply's framing: at least 7 bytes, kReplyPreambles bytes of 0xFF, the expected
// delimiter right after them and a checksum as the last byte.
void ExpectWellFramed(const std::string& reply, std::uint8_t delimiter) {
  ASSERT_GE(reply.size(), 7u) << Hex(reply);
  EXPECT_EQ(reply.substr(0, kReplyPreambles), std::string(kReplyPreambles, '\xFF')) << Hex(reply);
  EXPECT_EQ(At(reply, kReplyPreambles), delimiter) << Hex(reply);
  // Checksum: XOR from the delimiter to the last data byte.
  std::uint8_t sum = 0;
  // The loop stops before the last byte, which is the checksum itself.
  for (std::size_t i = kReplyPreambles; i + 1 < reply.size(); ++i) sum ^= At(reply, i);
  EXPECT_EQ(sum, At(reply, reply.size() - 1)) << Hex(reply);
}

// One exchange: channel, transport, preamble count of the request and whether it comes from the
// primary master.
struct Exchange {
  int channel;
  Transport transport;
  int preambleSetting;
  bool primaryMaster;
};

TEST(SimHartInstrument, Command0TeachesTheIdentityThatCommand3Reads) {
  // Cases pair serial and TCP with 0 and 6 preambles and both masters, on channel 0 and two
  // others.
  const Exchange cases[] = {
      {0, Transport::Serial, 6, true},
      {0, Transport::Tcp, 0, false},
      {5, Transport::Serial, 0, true},
      {7, Transport::Tcp, 6, false},
  };
  for (const Exchange& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << " n " << c.preambleSetting
                                    << " primary " << c.primaryMaster);
    Gateway gateway;
    // Channel 0 is reached without a transparent-channel frame; the others are selected first.
    if (c.channel != 0) {
      ASSERT_EQ(Ask(gateway, gw::TransparentChannelFrame(c.channel)), "OK");
    }

    const std::string reply0 =
        Ask(gateway, hart::Command0Frame(c.preambleSetting, c.primaryMaster), c.transport);
    ExpectWellFramed(reply0, hart::kShortReplyDelimiter);
    EXPECT_EQ(At(reply0, kReplyPreambles + 1), c.primaryMaster ? 0x80 : 0x00)
        << "address echoes the master";
    const hart::IdentityReply identity = hart::DecodeIdentityReply(reply0);
    ASSERT_TRUE(identity.found && identity.manufacturerId && identity.deviceType &&
                identity.preambleCount && identity.deviceId)
        << Hex(reply0);
    const hart::HartIdentity expected = InstrumentIdentity(c.channel);
    EXPECT_EQ(*identity.manufacturerId, expected.manufacturerId);
    EXPECT_EQ(*identity.deviceType, expected.deviceType);
    EXPECT_EQ(*identity.preambleCount, expected.preambleCount);
    EXPECT_EQ(*identity.deviceId, expected.deviceId);

    // Built from the decoded reply rather than InstrumentIdentity, so command 3 proves the decoded
    // identity is enough to address the instrument.
    const hart::HartIdentity learned{*identity.manufacturerId, *identity.deviceType,
                                     *identity.preambleCount, *identity.deviceId};
    const std::string reply3 =
        Ask(gateway, hart::Command3Frame(c.preambleSetting, c.primaryMaster, learned), c.transport);
    ExpectWellFramed(reply3, hart::kLongReplyDelimiter);
    const auto k = hart::FindHartMarker(reply3, hart::kLongReplyDelimiter);
    ASSERT_TRUE(k.has_value()) << Hex(reply3);
    // 26 = response code and device status, the 4-byte loop current, and four variables of one
    // unit byte and a 4-byte float.
    EXPECT_EQ(At(reply3, *k + 8), 26) << "byte count";
    EXPECT_EQ(At(reply3, *k + 9), 0) << "response code";

    const ProcessValues values = ChannelProcessValues(c.channel, kMoment);
    EXPECT_EQ(SingleAt(reply3, *k + 11), static_cast<float>(values.loopCurrent));
    const hart::DynamicVariablesReply decoded = hart::DecodeDynamicVariablesReply(reply3);
    ASSERT_TRUE(decoded.found);
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // Each variable's unit item and its value text, cut to 9 characters as the decoder shows it.
      EXPECT_EQ(decoded.variables[i].unitItem, hart::UnitCodeToItem(values.units[i]));
      EXPECT_EQ(decoded.variables[i].valueText,
                CutText(FloatText(static_cast<float>(values.variables[i])), 9));
    }
  }
}

TEST(SimHartInstrument, ValuesMoveSlowlyAndTheLoopCurrentFollowsThePrimary) {
  Gateway gateway;
  const std::string command3 = hart::Command3Frame(6, true, InstrumentIdentity(0));
  // QV is the primary variable in percent of its range.
  auto read = [&](double seconds, std::size_t at) {
    const std::string reply = Ask(gateway, command3, Transport::Serial, seconds);
    return SingleAt(reply, kReplyPreambles - 1 + at);
  };
  constexpr std::size_t kCurrentAt = 11, kPercentAt = 31;
  for (double t : {0.0, 45.0, 100.0}) {
    SCOPED_TRACE(t);
    const double percent = read(t, kPercentAt);
    EXPECT_GE(percent, 0.0);
    EXPECT_LE(percent, 100.0);
    // Current = 4 + 16 × percent / 100, e.g. 50 % reads 12 mA.
    EXPECT_NEAR(read(t, kCurrentAt), 4 + 16 * percent / 100, 1e-3);
    EXPECT_LT(std::fabs(read(t + 1, kPercentAt) - percent), 2.0) << "moves slowly";
  }
  EXPECT_GT(std::fabs(read(30, kPercentAt) - read(0, kPercentAt)), 5.0) << "but it moves";
}

TEST(SimHartInstrument, AnswersOnlyWhatIsAddressedToItIntact) {
  // Every case must get no answer at all, over serial or TCP.
  const std::string command0 = hart::Command0Frame(6, true);
  std::string badChecksum = command0;
  // Flipping the lowest bit of the last byte breaks the checksum.
  badChecksum.back() = static_cast<char>(badChecksum.back() ^ 0x01);
  struct Case {
    const char* name;
    int selectedChannel;
    std::string request;
  };
  const Case cases[] = {
      {"bad checksum", 0, badChecksum},
      {"checksum missing", 0, command0.substr(0, command0.size() - 1)},
      {"command 3 before any command 0", 0, hart::Command3Frame(6, true, hart::HartIdentity{})},
      {"command 3 to the instrument of another channel", 6,
       hart::Command3Frame(6, true, InstrumentIdentity(0))},
      {"command 3 by short frame", 0, hart::ManualFrame(6, Bytes({0x02, 0x80, 0x03, 0x00}))},
      {"command 0 to polling address 1", 0, hart::ManualFrame(6, Bytes({0x02, 0x81, 0x00, 0x00}))},
      {"not a request delimiter", 0, hart::ManualFrame(6, Bytes({0x06, 0x80, 0x00, 0x00}))},
      {"byte count past the end", 0, hart::ManualFrame(6, Bytes({0x02, 0x80, 0x00, 0x09}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gateway gateway;
    if (c.selectedChannel != 0) {
      ASSERT_EQ(Ask(gateway, gw::TransparentChannelFrame(c.selectedChannel)), "OK");
    }
    // An empty optional is how Handle shows that nothing answered.
    EXPECT_FALSE(gateway.Handle(c.request, Transport::Serial, kMoment).has_value());
    EXPECT_FALSE(gateway.Handle(c.request, Transport::Tcp, kMoment).has_value());
  }
}

TEST(SimHartInstrument, NoInstrumentAnswersInModbusMode) {
  Gateway gateway;
  // After working mode 1, command 0 gets no answer on either transport.
  ASSERT_EQ(Ask(gateway, gw::WorkingModeFrame(1)), "OK");
  EXPECT_FALSE(
      gateway.Handle(hart::Command0Frame(6, true), Transport::Serial, kMoment).has_value());
  EXPECT_FALSE(gateway.Handle(hart::Command0Frame(6, true), Transport::Tcp, kMoment).has_value());
}

TEST(SimHartInstrument, LongFrameCommandsAtItsAddress) {
  const hart::HartIdentity identity = InstrumentIdentity(0);
  struct Case {
    std::uint8_t command;
    std::uint8_t responseCode;
    std::uint8_t byteCount;
  };
  // Command 33 gets only a response code and status byte, with kCommandNotImplemented.
  const Case cases[] = {{0, 0, 14}, {1, 0, 7}, {48, 0, 27}, {33, kCommandNotImplemented, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    Gateway gateway;
    // A hand-built long frame: delimiter 0x82, the five-byte long address with the primary-master
    // bit 0x80 over the manufacturer id's low 6 bits, the command and a byte count of 0.
    const std::string body =
        Bytes({0x82, 0x80 | (identity.manufacturerId & 0x3F), identity.deviceType,
               identity.deviceId[0], identity.deviceId[1], identity.deviceId[2], c.command, 0});
    const std::string reply = Ask(gateway, hart::ManualFrame(6, body));
    ExpectWellFramed(reply, hart::kLongReplyDelimiter);
    // k + 1 is the delimiter, so the address follows at k + 2 to k + 6, then the command, byte
    // count and response code.
    const std::size_t k = kReplyPreambles - 1;
    EXPECT_EQ(reply.substr(k + 2, 5), body.substr(1, 5)) << "the long address is echoed";
    EXPECT_EQ(At(reply, k + 7), c.command);
    EXPECT_EQ(At(reply, k + 8), c.byteCount);
    EXPECT_EQ(At(reply, k + 9), c.responseCode);
    // byteCount data bytes from the response code on, then the checksum, give a size of k + 10 +
    // byteCount.
    EXPECT_EQ(reply.size(), k + 10 + c.byteCount) << Hex(reply);
  }
}

}  // namespace
}  // namespace kv::sim
