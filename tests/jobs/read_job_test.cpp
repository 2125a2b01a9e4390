// Reading a whole gateway: recorded replies fill the configuration step by step; the read stops
// at the first query that stays silent after its second attempt and notes a reply that does not
// read; text replies end after the quiet gap of their link.
#include "jobs/read_job.h"

#include <gtest/gtest.h>

#include "gateway/channel_frames.h"
#include "gateway/config_compare.h"
#include "gateway/system_frames.h"
#include "support/config_sample.h"
#include "support/gateway_texts.h"
#include "support/scripted_gateway.h"

namespace kv::jobs {
namespace {

using test::Answering;
using test::ScriptedGateway;

// The sample gateway: every query answered with its recorded reply.
std::map<std::string, std::string> SampleGateway() {
  // Builds the answer table keyed by exact frame: the link check, the system query and one
  // recorded reply per channel; a frame missing from the map goes unanswered, which the
  // silent-query test below uses by erasing one entry.
  std::map<std::string, std::string> replies = {{gw::LinkCheckFrame(), test::kGoodLinkReply},
                                                {gw::SystemQueryFrame(), test::kSampleSystemReply}};
  // Channel indexes run from 0 to kChannelCount - 1, and kSampleChannelReplies is indexed the same
  // way, so it must hold a reply for each of them.
  for (int c = 0; c < gw::kChannelCount; ++c) {
    replies[gw::ChannelQueryFrame(c)] = test::kSampleChannelReplies[static_cast<std::size_t>(c)];
  }
  return replies;
}

// Gathers what the read job reports: every progress call in the order it came, and the final
// result once the job ends.
struct Seen {
  std::vector<Progress> progress;
  std::optional<ReadResult> result;
};

// The callbacks capture `run` by reference, so the Seen must outlive the run of the returned job.
engine::Job Read(Seen& run, LinkKind link = LinkKind::Tcp) {
  return ReadJob(
      link, [&run](const Progress& p) { run.progress.push_back(p); },
      [&run](const ReadResult& r) { run.result = r; });
}

// Turns the configuration comparison into one line per difference; it serves only as the failure
// message when the configs are not equal.
std::string Differences(const gw::GatewayConfig& read, const gw::GatewayConfig& expected) {
  std::string lines;
  for (const gw::Difference& d : gw::CompareConfigs(read, expected, "read", "expected"))
    lines += d.text + "\n";
  return lines;
}

TEST(ReadJob, RecordedRepliesGiveTheWholeGatewayStepByStep) {
  ScriptedGateway gateway(Answering(SampleGateway()));
  Seen run;
  gateway.run(Read(run));

  ASSERT_TRUE(run.result);
  EXPECT_TRUE(run.result->status.done()) << run.result->status.words;
  EXPECT_TRUE(run.result->config == test::SampleConfig())
      << Differences(run.result->config, test::SampleConfig());
  EXPECT_EQ(run.result->config.version, "KV730-R 1.0");
  EXPECT_EQ(run.result->notes, gw::ReadNotes{});

  // Expected order is the link check, the system query, then channels 0 upward; progress names
  // channels from 1, so progress[5], the sixth step, is the query of ChannelQueryFrame(3), shown
  // as "channel 4 query".
  std::vector<std::string> frames = {gw::LinkCheckFrame(), gw::SystemQueryFrame()};
  for (int c = 0; c < gw::kChannelCount; ++c) frames.push_back(gw::ChannelQueryFrame(c));
  EXPECT_EQ(gateway.framesSent(), frames);
  ASSERT_EQ(run.progress.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(run.progress[static_cast<std::size_t>(i)].step, i + 1);
    EXPECT_EQ(run.progress[static_cast<std::size_t>(i)].steps, kReadSteps);
  }
  EXPECT_EQ(run.progress[0].exchange, "link check");
  EXPECT_EQ(run.progress[1].exchange, "system query");
  EXPECT_EQ(run.progress[5].exchange, "channel 4 query");
}

TEST(ReadJob, StopsAtTheFirstQueryThatStaysSilentAfterItsSecondAttempt) {
  std::map<std::string, std::string> replies = SampleGateway();
  replies.erase(gw::ChannelQueryFrame(3));
  ScriptedGateway gateway(Answering(replies));
  Seen run;
  gateway.run(Read(run));

  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.result->status.kind, JobStatus::Kind::NoAnswer);
  EXPECT_EQ(run.result->status.words,
            "channel 4 query: no answer (no reply within 3000 ms, 2 attempts)");
  // Sent twice, and nothing after it.
  const std::vector<std::string> frames = gateway.framesSent();
  // Seven frames: link check, system query and channels 0 to 2, then channel index 3 twice; the
  // 3000 ms between the two is the no-reply wait of the first attempt.
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[5], gw::ChannelQueryFrame(3));
  EXPECT_EQ(frames[6], gw::ChannelQueryFrame(3));
  EXPECT_EQ(gateway.sent[6].at - gateway.sent[5].at, 3000);
  // What came before it is kept; the silent channel and those after it stay unknown.
  EXPECT_EQ(run.result->config.system, test::SampleConfig().system);
  EXPECT_EQ(run.result->config.channels[2], test::SampleConfig().channels[2]);
  // A default ChannelConfig is what a channel looks like when nothing of it was read.
  EXPECT_EQ(run.result->config.channels[3], gw::ChannelConfig{});
  EXPECT_EQ(run.result->config.channels[4], gw::ChannelConfig{});
}

TEST(ReadJob, AReplyWithoutItsMarkerIsNotedAndTheReadGoesOn) {
  std::map<std::string, std::string> replies = SampleGateway();
  // The rest of the sample system reply with its leading "QX" marker taken away.
  replies[gw::SystemQueryFrame()] = "BA1:41#MD:1#ADR:017#JTM:050#";  // no "QX"
  ScriptedGateway gateway(Answering(replies));
  Seen run;
  gateway.run(Read(run));

  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.result->status.kind, JobStatus::Kind::BadReply);
  EXPECT_EQ(run.result->status.words, "system query: foreign (system: the reply holds no \"QX\")");
  // All ten queries go out once, unlike the silent case, where the unanswered query is sent twice.
  EXPECT_EQ(gateway.sent.size(), 10u);  // once each: only silence is asked again
  // The fields stay unset because the system reply was not read, while the channels that followed
  // it were still read in full.
  EXPECT_FALSE(run.result->config.system.slaveAddress);
  EXPECT_FALSE(run.result->config.system.rs485BaudRate);
  EXPECT_EQ(run.result->config.channels, test::SampleConfig().channels);
}

TEST(ReadJob, ATextReplyEndsAfterTheQuietGapOfItsLink) {
  const struct {
    LinkKind link;
    Millis nextQueryAt;  // the reply comes at 10 ms and ends after the link's quiet gap
  } cases[] = {{LinkKind::Serial, 110}, {LinkKind::Tcp, 60}};
  for (const auto& c : cases) {
    ScriptedGateway gateway(Answering(SampleGateway()));
    Seen run;
    gateway.run(Read(run, c.link));
    ASSERT_GE(gateway.sent.size(), 2u);
    EXPECT_EQ(gateway.sent[1].at, c.nextQueryAt);
  }
}

// No link check and no system query here: only the listed channel indexes are asked, and the step
// count equals the number of channels asked.
TEST(ChannelsReadJob, QueriesOnlyTheChannelsAskedFor) {
  ScriptedGateway gateway(Answering(SampleGateway()));
  Seen run;
  gateway.run(ChannelsReadJob(
      LinkKind::Tcp, {1, 2}, [&run](const Progress& p) { run.progress.push_back(p); },
      [&run](const ReadResult& r) { run.result = r; }));

  ASSERT_TRUE(run.result);
  EXPECT_TRUE(run.result->status.done());
  EXPECT_EQ(gateway.framesSent(),
            (std::vector<std::string>{gw::ChannelQueryFrame(1), gw::ChannelQueryFrame(2)}));
  EXPECT_EQ(run.result->config.channels[1], test::SampleConfig().channels[1]);
  EXPECT_EQ(run.result->config.channels[2], test::SampleConfig().channels[2]);
  // Channel 0 was not asked, so it keeps its default value.
  EXPECT_EQ(run.result->config.channels[0], gw::ChannelConfig{});
  ASSERT_EQ(run.progress.size(), 2u);
  EXPECT_EQ(run.progress[1].steps, 2);
}

}  // namespace
}  // namespace kv::jobs
