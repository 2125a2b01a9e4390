// The instruments read through the mode guard: per channel the channel command, command 0, the
// commands asked for at the long address, command 48 when an instrument has more to say; a
// silent instrument is noted and the next channel goes on; the mode is put back.
#include "jobs/instruments_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "gateway/channel_frames.h"
#include "hart/hart_frames.h"
#include "hart/long_address.h"
#include "hart/packed_ascii.h"
#include "hart/reply_frames.h"
#include "hart/universal_commands.h"
#include "support/hex_bytes.h"
#include "support/scripted_gateway.h"

namespace kv::jobs {
namespace {

using test::FromHex;

constexpr int kPreambles = hart::kDefaultPreambleSetting;
const hart::HartIdentity kIdentity{0x26, 0x06, 5, {1, 2, 3}};
const hart::LongAddress kAddress = hart::LongAddressOf(true, kIdentity);

std::string ShortReply(const std::string& hexFromDelimiter) {
  const std::string frame = FromHex(hexFromDelimiter);
  return std::string(5, '\xFF') + frame + static_cast<char>(hart::Checksum(frame));
}

std::string Request(int command, std::string_view data = {}) {
  return *hart::UniversalRequestFrame(kPreambles, true, kIdentity,
                                      *hart::FindUniversalCommand(command), data);
}

std::string Reply(int command, std::uint8_t status, const std::string& data) {
  return hart::LongReplyFrame(5, kAddress, static_cast<std::uint8_t>(command), 0, status, data);
}

// 4 mA, PV 100 in unit 32, the other three 0.
const std::string kDynamic =
    FromHex("40 80 00 00 20 42 C8 00 00 39 00 00 00 00 07 00 00 00 00 0C 00 00 00 00");
// Tag and descriptor in packed ASCII, 24 December 2024.
const std::string kTagData =
    hart::PackAscii("PT-101", 6) + hart::PackAscii("INLET PRESSURE", 12) + FromHex("18 0C 7C");

// A gateway in "MODBUS_RTU Mode" with one instrument on channel 3 (index 2) that reports "more
// status available" in command 3; channel 6 (index 5) takes the channel command and stays silent.
struct Rig {
  int mode = 1;
  std::set<std::string> silent;
  test::ScriptedGateway wire{[this](const std::string& frame) -> std::optional<std::string> {
    if (silent.contains(frame)) return std::nullopt;
    if (frame == "QQQ#QX#") return "QX#BA1:41#MD:" + std::to_string(mode) + "#";
    if (frame.starts_with("QQS#MD:")) {
      mode = frame[7] - '0';
      return "OK";
    }
    if (frame == gw::TransparentChannelFrame(2) || frame == gw::TransparentChannelFrame(5))
      return "OK";
    if (frame == hart::Command0Frame(kPreambles, true))
      return last == gw::TransparentChannelFrame(2)
                 ? std::optional(
                       ShortReply("06 80 00 0E 00 00 FE 26 06 05 05 01 01 00 00 01 02 03"))
                 : std::nullopt;
    if (frame == Request(13)) return Reply(13, 0, kTagData);
    if (frame == Request(15))
      return Reply(15, 0, FromHex("00 00 07 42 C8 00 00 00 00 00 00 3F 80 00 00 00 FA 00"));
    if (frame == Request(3)) return Reply(3, hart::kMoreStatusAvailableBit, kDynamic);
    if (frame == Request(48)) return Reply(48, 0, std::string(6, '\0'));
    return std::nullopt;
  }};
  std::string last;  // the channel chosen last

  std::optional<InstrumentsResult> run(InstrumentPlan plan) {
    std::optional<InstrumentsResult> result;
    wire.engine.start(InstrumentsJob(std::move(plan), LinkKind::Tcp, kPreambles, nullptr,
                                     [&result](const InstrumentsResult& r) { result = r; }));
    for (int s = 0; s < 600 && wire.engine.running(); ++s) {
      for (int ms = 0; ms < 1000 && wire.engine.running(); ++ms) {
        const auto sent = wire.framesSent();
        if (!sent.empty() && sent.back().starts_with("QQS#HCS:")) last = sent.back();
        wire.clock.advance(1);
      }
    }
    return result;
  }
};

TEST(InstrumentsJob, ReadsEachChannelsInstrumentAndPutsTheModeBack) {
  Rig rig;
  const auto result = rig.run(InstrumentsReadPlan({2, 5}));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->status.done()) << result->status.words;
  EXPECT_EQ(rig.wire.framesSent(),
            (std::vector<std::string>{
                "QQQ#QX#", "QQS#MD:0#", gw::TransparentChannelFrame(2),
                hart::Command0Frame(kPreambles, true), Request(13), Request(15), Request(3),
                Request(48), gw::TransparentChannelFrame(5), hart::Command0Frame(kPreambles, true),
                hart::Command0Frame(kPreambles, true), "QQS#MD:1#"}));
  EXPECT_EQ(rig.mode, 1);
  EXPECT_EQ(result->mode.restore, ModeOutcome::Restore::Done);

  ASSERT_EQ(result->instruments.size(), 2u);
  const InstrumentReading& pt = result->instruments[0];
  EXPECT_EQ(pt.channel, 2);
  EXPECT_TRUE(pt.status.done()) << pt.status.words;
  ASSERT_TRUE(pt.identity);
  EXPECT_EQ(pt.identity->deviceId, kIdentity.deviceId);
  ASSERT_EQ(pt.replies.size(), 4u);
  ASSERT_TRUE(pt.replies[0].universal);
  const auto& tag = std::get<hart::TagDescriptorDate>(pt.replies[0].universal->values);
  EXPECT_EQ(tag.tag, "PT-101");
  EXPECT_EQ(tag.descriptor, "INLET PRESSURE");
  EXPECT_EQ(tag.year, 2024);
  EXPECT_EQ(*pt.replies[3].command, 48);

  const InstrumentReading& silent = result->instruments[1];
  EXPECT_EQ(silent.channel, 5);
  EXPECT_EQ(silent.status.kind, JobStatus::Kind::NoAnswer);
  EXPECT_EQ(silent.status.words,
            "channel 6 HART command 0: no answer (no reply within 3000 ms, 2 attempts)");
}

TEST(InstrumentsJob, ACommandAskedForGoesOutWithItsDataAndWithout48WhenNotWanted) {
  Rig rig;
  InstrumentPlan plan;
  plan.channels = {2};
  plan.commands = {3, 9};
  plan.command9Data = FromHex("00 01");
  plan.moreStatus = false;
  rig.mode = 0;  // transparent already: no switch, nothing to put back
  const auto result = rig.run(plan);
  ASSERT_TRUE(result);
  EXPECT_EQ(rig.wire.framesSent(),
            (std::vector<std::string>{"QQQ#QX#", gw::TransparentChannelFrame(2),
                                      hart::Command0Frame(kPreambles, true), Request(3),
                                      Request(9, FromHex("00 01")), Request(9, FromHex("00 01"))}));
  EXPECT_EQ(result->mode.restore, ModeOutcome::Restore::NotNeeded);
  ASSERT_EQ(result->instruments.size(), 1u);
  EXPECT_EQ(result->instruments[0].status.kind, JobStatus::Kind::NoAnswer);

  // Data that breaks command 9's rule is not sent.
  Rig other;
  plan.command9Data.clear();
  const auto refused = other.run(plan);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->instruments[0].status.words,
            "channel 3 HART command 9: the request data do not fit the command");
}

// Command 20 came with HART 6: the HART 5 instrument of the rig is not asked it; one whose
// revision is not known (command 0 not asked) is.
TEST(InstrumentsJob, ACommandNewerThanTheInstrumentsRevisionIsNotAsked) {
  InstrumentPlan plan;
  plan.channels = {2};
  plan.commands = {13, 20, 15};
  plan.moreStatus = false;
  plan.sinceRevision = {{20, 6}};
  Rig rig;
  const auto result = rig.run(plan);
  ASSERT_TRUE(result);
  EXPECT_EQ(HartRevisionOf(result->instruments.at(0)), 5);
  EXPECT_TRUE(result->instruments[0].status.done()) << result->instruments[0].status.words;
  EXPECT_EQ(rig.wire.framesSent(),
            (std::vector<std::string>{"QQQ#QX#", "QQS#MD:0#", gw::TransparentChannelFrame(2),
                                      hart::Command0Frame(kPreambles, true), Request(13),
                                      Request(15), "QQS#MD:1#"}));

  Rig known;
  plan.identities = {{2, kIdentity}};
  const auto asked = known.run(plan);
  ASSERT_TRUE(asked);
  EXPECT_EQ(HartRevisionOf(asked->instruments.at(0)), std::nullopt);
  const auto sent = known.wire.framesSent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), Request(20)), 2);  // unanswered: asked twice
}

}  // namespace
}  // namespace kv::jobs
