// Applying a configuration: every frame of its plan in order, each once; a stop at the first
// refusal or silence; the RS485 settings last and only on request; frames that cannot be built
// reported, not sent.
#include "jobs/apply_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "gateway/system_frames.h"
#include "support/config_sample.h"
#include "support/scripted_gateway.h"

namespace kv::jobs {
namespace {

using test::ScriptedGateway;

// A gateway that accepts everything, but answers the frame at `at` (0-based) with `answer`.
ScriptedGateway::Script AcceptingBut(std::size_t at, std::optional<std::string> answer) {
  // The counter lives in the mutable lambda, so each copy of a Script counts from its own state.
  // The cases stored in the RS485 test's table are never called themselves, so every gateway built
  // from one starts at zero.
  return [at, answer, count = std::size_t{0}](const std::string&) mutable {
    // The frame at index at gets answer, where nullopt means silence; every other frame gets "OK".
    return count++ == at ? answer : std::optional<std::string>("OK");
  };
}
// Frame index SIZE_MAX is never reached, so every frame is accepted.
ScriptedGateway::Script Accepting() { return AcceptingBut(SIZE_MAX, std::nullopt); }

struct Seen {
  std::vector<Progress> progress;
  std::optional<ApplyResult> result;
};

// Both callbacks capture run by reference, so run must outlive the job's execution. Unless told
// otherwise, the RS485 settings are left alone.
engine::Job Apply(Seen& run, const gw::GatewayConfig& config, gw::Rs485 rs485 = gw::Rs485::Leave) {
  return ApplyJob(
      config, rs485, LinkKind::Tcp, [&run](const Progress& p) { run.progress.push_back(p); },
      [&run](const ApplyResult& r) { run.result = r; });
}

std::vector<std::string> FramesOf(const gw::ApplyPlan& plan) {
  std::vector<std::string> frames;
  for (const gw::SetFrame& f : plan.frames) frames.push_back(f.bytes);
  return frames;
}

// The frames sent must equal the plan's frames exactly, with no repeats or reordering. There is
// one progress report per frame, and the last report's step equals the frame count.
TEST(ApplyJob, WritesEveryFrameOfThePlanInItsOrderOnce) {
  ScriptedGateway gateway(Accepting());
  Seen run;
  gateway.run(Apply(run, test::SampleConfig()));

  ASSERT_TRUE(run.result);
  EXPECT_TRUE(run.result->status.done()) << run.result->status.words;
  const gw::ApplyPlan plan = gw::PlanApply(test::SampleConfig());
  EXPECT_EQ(gateway.framesSent(), FramesOf(plan));
  EXPECT_EQ(run.result->accepted, plan.frames.size());
  EXPECT_FALSE(run.result->rs485Accepted);
  ASSERT_EQ(run.progress.size(), plan.frames.size());
  EXPECT_EQ(run.progress.front().exchange, "channel 1 basic settings");
  EXPECT_EQ(run.progress.back().step, static_cast<int>(plan.frames.size()));
  EXPECT_EQ(run.progress.back().exchange, "system polling interval");
}

// The third frame (index 2) is refused or left unanswered. Exactly three frames must go out, so
// nothing follows the failing one, and the two before it count as accepted.
TEST(ApplyJob, StopsAtTheFirstFrameRefusedOrUnanswered) {
  const struct {
    const char* name;
    std::optional<std::string> thirdAnswer;
    JobStatus::Kind kind;
    std::string words;
  } cases[] = {
      {"refused", "ERR", JobStatus::Kind::Refused,
       "channel 1 coefficients: the gateway answered \"ERR\""},
      // A set command may have taken effect: it is not sent again.
      {"unanswered", std::nullopt, JobStatus::Kind::NoAnswer,
       "channel 1 coefficients: no answer (no reply within 3000 ms)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedGateway gateway(AcceptingBut(2, c.thirdAnswer));
    Seen run;
    gateway.run(Apply(run, test::SampleConfig()));

    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->status.kind, c.kind);
    EXPECT_EQ(run.result->status.words, c.words);
    EXPECT_EQ(gateway.sent.size(), 3u);
    EXPECT_EQ(run.result->accepted, 2u);
  }
}

TEST(ApplyJob, TheRs485SettingsGoLastAndOnlyOnRequest) {
  const gw::GatewayConfig config = test::SampleConfig();
  // The expected RS485 frame is built from the sample's baud rate and parity; both optionals are
  // dereferenced, so the sample must set them.
  const std::string rs485 =
      gw::Rs485Frame(*config.system.rs485BaudRate, *config.system.rs485Parity);
  // The plan without RS485 gives the base count: Write adds exactly one frame to it.
  const gw::ApplyPlan without = gw::PlanApply(config, gw::Rs485::Leave);
  const struct {
    const char* name;
    gw::Rs485 rs485;
    ScriptedGateway::Script gateway;
    std::size_t framesSent;
    bool rs485Sent;
    bool rs485Accepted;
  } cases[] = {
      {"left", gw::Rs485::Leave, Accepting(), without.frames.size(), false, false},
      {"written", gw::Rs485::Write, Accepting(), without.frames.size() + 1, true, true},
      {"refused", gw::Rs485::Write, AcceptingBut(without.frames.size(), "ERR"),
       without.frames.size() + 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedGateway gateway(c.gateway);
    Seen run;
    gateway.run(Apply(run, config, c.rs485));

    ASSERT_TRUE(run.result);
    const std::vector<std::string> frames = gateway.framesSent();
    ASSERT_EQ(frames.size(), c.framesSent);
    EXPECT_EQ(frames.back() == rs485, c.rs485Sent);
    // Counting as well as checking the last frame catches the RS485 frame being sent twice.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), rs485), c.rs485Sent ? 1 : 0);
    EXPECT_EQ(run.result->rs485Accepted, c.rs485Accepted);
  }
}

TEST(ApplyJob, AFrameThatNeedsAnUnknownSettingIsReportedAndNotSent) {
  gw::GatewayConfig config = test::SampleConfig();
  // Clearing format 3 of channels[1] makes the frame for that channel's data formats unbuildable.
  // It is reported as "channel 2" and "Format Variable 3".
  config.channels[1].dataFormats[3].reset();
  ScriptedGateway gateway(Accepting());
  Seen run;
  gateway.run(Apply(run, config));

  ASSERT_TRUE(run.result);
  // A skipped frame does not fail the job: the rest is still applied and the status is done.
  EXPECT_TRUE(run.result->status.done());
  ASSERT_EQ(run.result->plan.skipped.size(), 1u);
  EXPECT_EQ(gw::Describe(run.result->plan.skipped[0]),
            "channel 2 data formats not written: Format Variable 3 is unknown");
  // Exactly one frame fewer than the full sample's plan is sent, namely the skipped one.
  EXPECT_EQ(gateway.sent.size(), gw::PlanApply(test::SampleConfig()).frames.size() - 1);
}

}  // namespace
}  // namespace kv::jobs
