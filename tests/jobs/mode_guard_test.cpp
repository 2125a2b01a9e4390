// The working mode kept around a job that needs transparent mode: read, switched only when
// needed, and set back after a finish, a failure and (by the owner's restore job) a stop.
#include "jobs/mode_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "jobs/job_status.h"
#include "support/scripted_gateway.h"

namespace kv::jobs {
namespace {

const std::string kQuery = "QQQ#QX#";
const std::string kToTransparent = "QQS#MD:0#";
const std::string kToModbus = "QQS#MD:1#";

// A gateway that keeps its working mode, answers the system query with it and takes a mode set
// unless told to refuse it; the inner job's frames "A" and "B" are answered unless silenced.
struct ModeGateway {
  int mode = 1;
  bool refuseSet = false;
  std::set<std::string> silent;

  test::ScriptedGateway::Script script() {
    return [this](const std::string& frame) -> std::optional<std::string> {
      if (silent.contains(frame)) return std::nullopt;
      if (frame == kQuery) return "QX#BA1:41#MD:" + std::to_string(mode) + "#ADR:017#JTM:050#";
      if (frame.starts_with("QQS#MD:")) {
        if (refuseSet) return "ERR";
        mode = frame[7] - '0';
        return "OK";
      }
      if (frame == "A" || frame == "B") return "reply to " + frame;
      return std::nullopt;
    };
  }
};

engine::Exchange Step(const std::string& frame) {
  engine::Exchange e;
  e.name = "step " + frame;
  e.frame = frame;
  e.quietGap = 20;
  return e;
}

engine::Job Inner(std::optional<engine::JobReport>& report) {
  engine::Job job;
  job.name = "instrument read";
  job.next = engine::InOrder({Step("A"), Step("B")});
  job.policy = {.atNoAnswer = true, .atBadReply = true};
  job.onDone = [&report](const engine::JobReport& r) { report = r; };
  return job;
}

struct GuardRun {
  ModeGateway device;
  std::optional<test::ScriptedGateway> wire;
  std::optional<ModeOutcome> mode;
  std::optional<engine::JobReport> inner;

  explicit GuardRun(ModeGateway d) : device(std::move(d)) { wire.emplace(device.script()); }
  engine::Job job() {
    return ModeGuardedJob(Inner(inner), LinkKind::Tcp, [this](const ModeOutcome& m) { mode = m; });
  }
};

TEST(ModeGuard, SwitchesOnlyWhenNeededAndAlwaysPutsTheFoundModeBack) {
  using R = ModeOutcome::Restore;
  using K = JobStatus::Kind;
  const struct {
    const char* name;
    int startMode;
    bool refuseSet;
    std::set<std::string> silent;
    std::vector<std::string> frames;
    R restore;
    engine::JobEnd innerEnd;
    std::string innerWords;
    K kind;
    int endMode;
  } cases[] = {
      {"in MODBUS mode",
       1,
       false,
       {},
       {kQuery, kToTransparent, "A", "B", kToModbus},
       R::Done,
       engine::JobEnd::Finished,
       "",
       K::Done,
       1},
      {"already transparent",
       0,
       false,
       {},
       {kQuery, "A", "B"},
       R::NotNeeded,
       engine::JobEnd::Finished,
       "",
       K::Done,
       0},
      {"the inner job fails",
       1,
       false,
       {"A"},
       {kQuery, kToTransparent, "A", kToModbus},
       R::Done,
       engine::JobEnd::Halted,
       "step A: no answer (no reply within 3000 ms)",
       K::NoAnswer,
       1},
      {"the switch is refused",
       1,
       true,
       {},
       {kQuery, kToTransparent},
       R::NotNeeded,
       engine::JobEnd::Halted,
       "set \"Transparent Mode\": the gateway answered \"ERR\"",
       K::Refused,
       1},
      {"the switch is not answered",
       1,
       false,
       {kToTransparent},
       {kQuery, kToTransparent, kToTransparent, kToModbus},
       R::Done,
       engine::JobEnd::Halted,
       "set \"Transparent Mode\": no answer (no reply within 3000 ms, 2 attempts)",
       K::NoAnswer,
       1},
      {"the mode cannot be read",
       1,
       false,
       {kQuery},
       {kQuery, kQuery},
       R::NotNeeded,
       engine::JobEnd::Halted,
       "working mode query: no answer (no reply within 3000 ms, 2 attempts)",
       K::NoAnswer,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GuardRun run(ModeGateway{c.startMode, c.refuseSet, c.silent});
    run.wire->run(run.job());
    EXPECT_EQ(run.wire->framesSent(), c.frames);
    ASSERT_TRUE(run.mode);
    // Unread when the query went unanswered.
    EXPECT_EQ(run.mode->found,
              c.silent.contains(kQuery) ? std::nullopt : std::optional(c.startMode));
    EXPECT_EQ(run.mode->restore, c.restore) << run.mode->words;
    EXPECT_EQ(run.device.mode, c.endMode);
    ASSERT_TRUE(run.inner);
    EXPECT_EQ(run.inner->end, c.innerEnd);
    EXPECT_EQ(run.inner->words, c.innerWords);
    EXPECT_EQ(StatusOf(*run.inner).kind, c.kind);
  }
}

TEST(ModeGuard, TheInnerJobSeesItsOwnExchangesOnly) {
  GuardRun run(ModeGateway{});
  run.wire->run(run.job());
  ASSERT_TRUE(run.inner);
  ASSERT_EQ(run.inner->results.size(), 2u);
  EXPECT_EQ(run.inner->results[0].reply, "reply to A");
  EXPECT_EQ(run.inner->results[1].reply, "reply to B");
  EXPECT_EQ(run.inner->name, "instrument read");
}

// A stop sends nothing more: the owner puts the mode back with the restore job.
TEST(ModeGuard, AStoppedJobLeavesTheRestoreToItsOwner) {
  GuardRun run(ModeGateway{});
  run.wire->engine.start(run.job());
  for (int ms = 0; ms < 10000 && run.wire->framesSent().size() < 3; ++ms)
    run.wire->clock.advance(1);
  ASSERT_EQ(run.wire->framesSent().back(), "A");
  run.wire->engine.stop("stopped by the operator");
  ASSERT_TRUE(run.mode);
  EXPECT_EQ(run.mode->restore, ModeOutcome::Restore::Pending);
  EXPECT_EQ(run.device.mode, 0);
  ASSERT_TRUE(run.inner);
  EXPECT_EQ(run.inner->end, engine::JobEnd::Stopped);
  EXPECT_EQ(run.inner->words, "stopped by the operator");

  std::optional<ModeOutcome> restored;
  run.wire->run(RestoreModeJob(*run.mode, LinkKind::Tcp,
                               [&restored](const ModeOutcome& m) { restored = m; }));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->restore, ModeOutcome::Restore::Done);
  EXPECT_EQ(run.device.mode, 1);
  EXPECT_EQ(run.wire->framesSent().back(), kToModbus);
  EXPECT_EQ(ModeOutcomeWords(*restored),
            "the gateway was in \"MODBUS_RTU Mode\", set to \"Transparent Mode\" and back");
}

TEST(ModeGuard, OnlyALinkThatIsGoneOrARefusalLeavesTheGatewayInTransparentMode) {
  GuardRun gone(ModeGateway{});
  gone.wire->engine.start(gone.job());
  for (int ms = 0; ms < 10000 && gone.wire->framesSent().size() < 3; ++ms)
    gone.wire->clock.advance(1);
  gone.wire->engine.linkLost("the serial port was closed");
  ASSERT_TRUE(gone.mode);
  EXPECT_EQ(gone.mode->restore, ModeOutcome::Restore::Failed);
  EXPECT_NE(gone.mode->words.find("may be left in \"Transparent Mode\""), std::string::npos)
      << gone.mode->words;

  // The restore itself refused.
  GuardRun run(ModeGateway{});
  run.wire->engine.start(run.job());
  for (int ms = 0; ms < 10000 && run.wire->framesSent().size() < 4; ++ms) {
    run.wire->clock.advance(1);
    if (run.wire->framesSent().size() == 4) run.device.refuseSet = true;
  }
  for (int s = 0; s < 60 && run.wire->engine.running(); ++s) run.wire->clock.advance(1000);
  ASSERT_TRUE(run.mode);
  EXPECT_EQ(run.mode->restore, ModeOutcome::Restore::Failed);
  EXPECT_EQ(run.device.mode, 0);
  EXPECT_EQ(ModeOutcomeWords(*run.mode),
            "the gateway was in \"MODBUS_RTU Mode\"; not set back: set \"MODBUS_RTU Mode\" again: "
            "the gateway answered \"ERR\": the gateway may be left in \"Transparent Mode\" and "
            "not answer the control system");
  EXPECT_TRUE(ModeMayBeLeft(*run.mode));
}

// A restore that is refused or not answered goes out once more, from the guard and from the
// owner's restore job alike; when that fails too, the gateway may be left in transparent mode.
TEST(ModeGuard, AFailedRestoreIsTriedOnceMore) {
  using R = ModeOutcome::Restore;
  const struct {
    const char* name;
    int failing;  // restore frames that fail, the first ones
    bool silent;  // not answered, else refused
    std::size_t restoreFrames;
    R restore;
    int endMode;
    std::string words;
  } cases[] = {
      {"refused once", 1, false, 2, R::Done, 1, ""},
      {"refused twice", 2, false, 2, R::Failed, 0,
       "set \"MODBUS_RTU Mode\" again: the gateway answered \"ERR\": the gateway may be left in "
       "\"Transparent Mode\" and not answer the control system"},
      // The first try's two attempts unanswered, the second try taken.
      {"unanswered once", 2, true, 3, R::Done, 1, ""},
      {"unanswered twice", 4, true, 4, R::Failed, 0,
       "set \"MODBUS_RTU Mode\" again: no answer (no reply within 3000 ms, 2 attempts): the "
       "gateway may be left in \"Transparent Mode\" and not answer the control system"},
  };
  for (const bool byOwner : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (byOwner ? ", the owner's restore job" : ", the guard"));
      ModeGateway device;
      int failing = c.failing;
      test::ScriptedGateway wire(
          [&device, &failing, &c](const std::string& frame) -> std::optional<std::string> {
            if (frame == kToModbus && failing > 0) {
              --failing;
              return c.silent ? std::nullopt : std::optional<std::string>("ERR");
            }
            return device.script()(frame);
          });
      std::optional<ModeOutcome> mode;
      const auto keep = [&mode](const ModeOutcome& m) { mode = m; };
      if (byOwner) {
        device.mode = 0;
        ModeOutcome stopped;
        stopped.found = 1;
        stopped.switched = true;
        stopped.restore = R::Pending;
        wire.run(RestoreModeJob(stopped, LinkKind::Tcp, keep));
      } else {
        std::optional<engine::JobReport> inner;
        wire.run(ModeGuardedJob(Inner(inner), LinkKind::Tcp, keep));
      }
      const std::vector<std::string> frames = wire.framesSent();
      EXPECT_EQ(static_cast<std::size_t>(std::count(frames.begin(), frames.end(), kToModbus)),
                c.restoreFrames);
      ASSERT_TRUE(mode);
      EXPECT_EQ(mode->restore, c.restore) << mode->words;
      EXPECT_EQ(mode->words, c.words);
      EXPECT_EQ(ModeMayBeLeft(*mode), c.restore == R::Failed);
      EXPECT_EQ(device.mode, c.endMode);
    }
  }
}

// How long the gateway was kept from the control system, on the clock: from the switch sent to
// the restore's acceptance (its reply ended by the quiet gap); nothing to tell when it did not
// switch, or when the restore was not accepted.
TEST(ModeGuard, TellsHowLongTheGatewayWasKeptFromTheControlSystem) {
  const Millis turnaround = 10;
  ModeGateway device;
  test::ScriptedGateway wire(device.script(), turnaround);
  std::optional<ModeOutcome> mode;
  std::optional<engine::JobReport> inner;
  wire.run(
      ModeGuardedJob(Inner(inner), LinkKind::Tcp, [&mode](const ModeOutcome& m) { mode = m; }));
  ASSERT_TRUE(mode);
  ASSERT_EQ(wire.sent.size(), 5u);
  ASSERT_EQ(wire.sent[1].frame, kToTransparent);
  ASSERT_EQ(wire.sent[4].frame, kToModbus);
  EXPECT_EQ(SwitchedMs(*mode),
            wire.sent[4].at + turnaround + QuietGapOf(LinkKind::Tcp) - wire.sent[1].at);
  EXPECT_EQ(WithoutDataWords(12449), "the control system was without data for 12.4 s");
  EXPECT_EQ(WithoutDataWords(950), "the control system was without data for 1.0 s");

  ModeGateway inTransparent;
  inTransparent.mode = 0;
  GuardRun transparent(inTransparent);
  transparent.wire->run(transparent.job());
  ASSERT_TRUE(transparent.mode);
  EXPECT_EQ(SwitchedMs(*transparent.mode), std::nullopt);

  ModeGateway refusing;
  refusing.refuseSet = true;
  GuardRun refused(refusing);
  refused.wire->run(refused.job());
  ASSERT_TRUE(refused.mode);
  EXPECT_EQ(SwitchedMs(*refused.mode), std::nullopt);
}

// An inner job that sets modes itself (a loop check's MODBUS read) is followed by the mode found,
// even when that was transparent mode and the guard had nothing to switch.
TEST(ModeGuard, AnInnerJobThatSwitchesModesIsFollowedByTheModeFound) {
  ModeGateway device;
  device.mode = 0;
  test::ScriptedGateway wire(device.script());
  std::optional<ModeOutcome> mode;
  engine::Job inner;
  inner.name = "loop check";
  inner.next = engine::InOrder({SetModeExchange(1, LinkKind::Tcp), Step("A")});
  wire.run(ModeGuardedJob(
      std::move(inner), LinkKind::Tcp, [&mode](const ModeOutcome& m) { mode = m; }, true));
  EXPECT_EQ(wire.framesSent(), (std::vector<std::string>{kQuery, kToModbus, "A", kToTransparent}));
  EXPECT_EQ(device.mode, 0);
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->restore, ModeOutcome::Restore::Done);
  EXPECT_EQ(ModeOutcomeWords(*mode), "the gateway was in \"Transparent Mode\", set back to it");
}

}  // namespace
}  // namespace kv::jobs
