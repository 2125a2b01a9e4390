// Verifying an apply: only what was written counts, coefficients compare as numbers, the RS485
// settings only when they were written; the verify job reads the gateway again and compares.
#include "jobs/verify.h"

#include <gtest/gtest.h>

#include <functional>

#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "support/config_sample.h"
#include "support/gateway_texts.h"
#include "support/scripted_gateway.h"

namespace kv::jobs {
namespace {

using test::SampleConfig;

// Keeps only each difference's text, in the order given, so whole lists of lines can be compared.
std::vector<std::string> Lines(const std::vector<gw::Difference>& differences) {
  std::vector<std::string> lines;
  for (const gw::Difference& d : differences) lines.push_back(d.text);
  return lines;
}

TEST(VerifyDifferences, CountWhatWasWrittenAndNothingElse) {
  using Change = std::function<void(gw::GatewayConfig&)>;
  // The change that leaves a config exactly as the sample.
  const Change none = [](gw::GatewayConfig&) {};
  // Each case changes the written side, the read-back side or both. "  2.5" still equals the
  // file's 2.500 once both are read as numbers, while "2.5.0" is no number and differs as text. A
  // setting unknown in the written file is not checked whatever the gateway holds, but a setting
  // the gateway did not give back is reported as "gateway unknown".
  const struct {
    const char* name;
    Change written;   // changes to what was written
    Change readBack;  // changes to what the gateway holds afterwards
    // With Rs485::Leave the RS485 settings are left out of the comparison; with Write they count
    // like any other written field.
    gw::Rs485 rs485;
    std::vector<std::string> lines;
  } cases[] = {
      {"all equal", none, none, gw::Rs485::Leave, {}},
      {"one field",
       none,
       [](gw::GatewayConfig& c) { c.channels[3].dataFormats[2] = 3; },
       gw::Rs485::Leave,
       {"channel 4, Format Variable 2: file \"1 IEE754 (FF2 FF1 FF4 FF3)\", "
        "gateway \"3 Uint32 (FF2 FF1 FF4 FF3)\""}},
      {"coefficients as numbers",
       none,
       [](gw::GatewayConfig& c) { c.channels[0].coefficients[1] = "  2.5"; },
       gw::Rs485::Leave,
       {}},
      {"coefficients as text when not numbers",
       none,
       [](gw::GatewayConfig& c) { c.channels[0].coefficients[1] = "2.5.0"; },
       gw::Rs485::Leave,
       {"channel 1, Coefficient Variable 2: file \"2.500\", gateway \"2.5.0\""}},
      {"a setting the file leaves unknown",
       [](gw::GatewayConfig& c) { c.channels[5].bufferClearTime.reset(); },
       [](gw::GatewayConfig& c) { c.channels[5].bufferClearTime = 999; },
       gw::Rs485::Leave,
       {}},
      {"the RS485 settings left alone",
       none,
       [](gw::GatewayConfig& c) { c.system.rs485BaudRate = 3; },
       gw::Rs485::Leave,
       {}},
      {"the RS485 settings written",
       none,
       [](gw::GatewayConfig& c) { c.system.rs485BaudRate = 3; },
       gw::Rs485::Write,
       {"RS485 Baud Rate: file 19200, gateway 9600"}},
      {"a setting the gateway did not give back",
       none,
       [](gw::GatewayConfig& c) { c.system.pollingInterval.reset(); },
       gw::Rs485::Leave,
       {"Meter Polling Interval (x10 ms): file 50, gateway unknown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides start from the same sample, so any line reported comes only from the case's own
    // changes; "file" is the label the lines use for the written side.
    gw::GatewayConfig written = SampleConfig();
    c.written(written);
    gw::GatewayConfig readBack = SampleConfig();
    c.readBack(readBack);
    EXPECT_EQ(Lines(VerifyDifferences(written, readBack, c.rs485, "file")), c.lines);
  }
}

TEST(VerifyJob, ReadsTheGatewayAgainAndFailsOnTheOneFieldThatDiffers) {
  // The same full set of recorded replies as a healthy gateway, so the read itself completes.
  std::map<std::string, std::string> replies = {{gw::LinkCheckFrame(), test::kGoodLinkReply},
                                                {gw::SystemQueryFrame(), test::kSampleSystemReply}};
  for (int c = 0; c < gw::kChannelCount; ++c) {
    replies[gw::ChannelQueryFrame(c)] = test::kSampleChannelReplies[static_cast<std::size_t>(c)];
  }
  // Channel 5's preamble length did not take: the gateway still reports 7.
  gw::GatewayConfig written = SampleConfig();
  // The written side says 8 while the recorded reply still holds 7; channel index 5 is named
  // "channel 6" in the line.
  written.channels[5].preambleLength = 8;
  test::ScriptedGateway gateway(test::Answering(replies));
  std::optional<VerifyResult> result;
  int steps = 0;
  // Progress is only counted here, to show the verify job passes on the whole read's steps.
  gateway.run(VerifyJob(
      written, gw::Rs485::Leave, LinkKind::Serial, [&steps](const Progress&) { ++steps; },
      [&result](const VerifyResult& r) { result = r; }, "file"));

  ASSERT_TRUE(result);
  EXPECT_TRUE(result->read.status.done());
  EXPECT_EQ(steps, kReadSteps);
  // The read is done and yet the job is not verified, because one difference remains.
  EXPECT_FALSE(result->verified());
  EXPECT_EQ(Lines(result->differences),
            std::vector<std::string>{"channel 6, Preamble Length: file 8, gateway 7"});
}

TEST(VerifyJob, IsNotVerifiedWhenTheReadStops) {
  // Nothing is ever answered, so the first query stays silent and the read stops there.
  test::ScriptedGateway gateway([](const std::string&) { return std::nullopt; });
  std::optional<VerifyResult> result;
  // A null progress callback is accepted, and the label argument is left to its default.
  gateway.run(VerifyJob(SampleConfig(), gw::Rs485::Leave, LinkKind::Tcp, nullptr,
                        [&result](const VerifyResult& r) { result = r; }));

  ASSERT_TRUE(result);
  EXPECT_EQ(result->read.status.kind, JobStatus::Kind::NoAnswer);
  // Nothing was compared after the stopped read, so the list is empty; verified() is still false,
  // so an empty list alone does not mean verified.
  EXPECT_TRUE(result->differences.empty());
  EXPECT_FALSE(result->verified());
}

}  // namespace
}  // namespace kv::jobs
