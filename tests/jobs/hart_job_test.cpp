// HART through transparent mode as a job: the channel chosen first, then command 0, then
// command 3 to the long address command 0 taught; a refused channel choice stops it.
#include "jobs/hart_job.h"

#include <gtest/gtest.h>

#include "gateway/channel_frames.h"
#include "hart/hart_frames.h"
#include "support/hex_bytes.h"
#include "support/scripted_gateway.h"

namespace kv::jobs {
namespace {

using test::FromHex;

// Five preambles, the frame from its delimiter, its checksum.
std::string HartReply(const std::string& hexFromDelimiter) {
  // FromHex turns the spaced hex into bytes. The checksum covers only the frame from its delimiter
  // on, never the five 0xFF preambles, so an edited hex string still yields a reply whose checksum
  // fits.
  const std::string frame = FromHex(hexFromDelimiter);
  return std::string(5, '\xFF') + frame + static_cast<char>(hart::Checksum(frame));
}

// Manufacturer 0x26, device type 6, five preambles, device id 01 02 03.
const std::string kCommand0Reply =
    HartReply("06 80 00 0E 00 00 FE 26 06 05 05 01 01 00 00 01 02 03");
// Loop current 4 mA, PV 100 in unit 32, SV, TV and QV 0 in units 57, 7 and 12.
const std::string kCommand3Reply = HartReply(
    "86 A6 06 01 02 03 03 1A 00 00 40 80 00 00 20 42 C8 00 00 39 00 00 00 00 07 00 00 00 00 "
    "0C 00 00 00 00");

// This must be the identity that kCommand0Reply carries. The job builds command 3 from what
// command 0 taught, and the scripted answers are keyed by the exact request frame, so a mismatch
// leaves command 3 with no answer.
const hart::HartIdentity kIdentity{0x26, 0x06, 5, {1, 2, 3}};

// Maps each request frame to its reply. Index 2 is the channel the job is given, which it words as
// "channel 3".
std::map<std::string, std::string> Instrument() {
  return {{gw::TransparentChannelFrame(2), "OK"},
          {hart::Command0Frame(hart::kDefaultPreambleSetting, true), kCommand0Reply},
          {hart::Command3Frame(hart::kDefaultPreambleSetting, true, kIdentity), kCommand3Reply}};
}

TEST(HartJob, ChoosesTheChannelThenAsksCommand0ThenCommand3AtTheLearnedAddress) {
  test::ScriptedGateway gateway(test::Answering(Instrument()));
  std::vector<Progress> progress;
  std::optional<HartResult> result;
  // The arguments are the link kind, the zero-based channel, a sink called once per exchange, and
  // a sink called with the final result.
  gateway.run(HartJob(
      LinkKind::Tcp, 2, [&progress](const Progress& p) { progress.push_back(p); },
      [&result](const HartResult& r) { result = r; }));

  // The order proves that command 3 is only built after command 0's reply has given the long
  // address.
  EXPECT_EQ(
      gateway.framesSent(),
      (std::vector<std::string>{
          gw::TransparentChannelFrame(2), hart::Command0Frame(hart::kDefaultPreambleSetting, true),
          hart::Command3Frame(hart::kDefaultPreambleSetting, true, kIdentity)}));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->status.done()) << result->status.words;
  ASSERT_TRUE(result->identity);
  EXPECT_EQ(result->identity->manufacturerId, 0x26);
  EXPECT_EQ(result->identity->deviceId, (std::array<std::uint8_t, 3>{1, 2, 3}));
  ASSERT_TRUE(result->variablesReply);
  ASSERT_EQ(result->variablesReply->variables.size(), 4u);
  EXPECT_EQ(result->variablesReply->variables[0].value, "100");
  // The unit code of the reply is turned into its text symbol, not left as a number.
  EXPECT_EQ(result->variablesReply->variables[0].unit, "\u2103");
  // There is one progress entry per exchange: the channel choice, command 0 and command 3.
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[0].exchange, "transparent mode on channel 3");
  EXPECT_EQ(progress[2].exchange, "HART command 3");
}

TEST(HartJob, StopsWhenTheChannelChoiceIsRefusedOrTheInstrumentIsSilent) {
  const struct {
    const char* name;
    std::string channelAnswer;
    bool command0Answered;
    JobStatus::Kind kind;
    // Refused stops after the channel frame alone. Silent sends the channel frame and then command
    // 0 twice.
    std::size_t framesSent;
  } cases[] = {
      {"refused", "ERR", true, JobStatus::Kind::Refused, 1},
      // Command 0 only reads: it is asked twice.
      {"silent", "OK", false, JobStatus::Kind::NoAnswer, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> replies = Instrument();
    // Anything other than the channel's "OK" ends the job before any HART frame goes out.
    replies[gw::TransparentChannelFrame(2)] = c.channelAnswer;
    if (!c.command0Answered) {
      // With its entry erased, command 0 gets no scripted reply, so every try of it goes
      // unanswered.
      replies.erase(hart::Command0Frame(hart::kDefaultPreambleSetting, true));
    }
    test::ScriptedGateway gateway(test::Answering(replies));
    std::optional<HartResult> result;
    // A null progress sink must be accepted; only the result sink is given here.
    gateway.run(
        HartJob(LinkKind::Serial, 2, nullptr, [&result](const HartResult& r) { result = r; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status.kind, c.kind) << result->status.words;
    EXPECT_EQ(gateway.sent.size(), c.framesSent);
    // Neither failure reaches command 3, so no variables are reported.
    EXPECT_FALSE(result->variablesReply);
  }
}

}  // namespace
}  // namespace kv::jobs
