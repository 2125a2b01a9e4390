// Instruments configured through the gateway, against the simulated gateway itself on the manual
// clock: as found, each write and its read back, as left, the mode put back; a refused write, a
// protected instrument, a value that reads back otherwise, silence and a stop mid-write.
#include "jobs/configure_job.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gateway/channel_frames.h"
#include "hart/hart_frames.h"
#include "sim/gateway.h"
#include "sim/instrument_table.h"
#include "sim/loop_faults.h"
#include "support/scripted_gateway.h"

namespace kv::jobs {
namespace {

constexpr int kPreambles = hart::kDefaultPreambleSetting;
constexpr int kPt101 = 0;  // kPa, range 0..200, sensor limits -100..1000 kPa, HART 7
constexpr int kLt108 = sim::kWriteProtectChannel;  // HART 5

// Starting in Modbus RTU mode makes the job switch the gateway to transparent mode for HART. The
// tests then check that it ends with "QQS#MD:1#" and the state back in ModbusRtu.
sim::GatewayState InModbusMode() {
  sim::GatewayState state = sim::FactoryDefaults();
  state.system.mode = sim::WorkingMode::ModbusRtu;
  return state;
}

// gateway is declared before wire, so the simulator exists before the script that forwards each
// frame to it. Each frame is handled at the manual clock's time, converted from milliseconds to
// seconds by dividing by 1000.0.
struct SimRig {
  sim::Gateway gateway{InModbusMode()};
  test::ScriptedGateway wire{[this](const std::string& frame) {
    return gateway.Handle(frame, sim::Transport::Tcp,
                          static_cast<double>(wire.clock.now()) / 1000.0);
  }};
  std::optional<ConfigureResult> result;

  // Every result callback overwrites result, so after a run it holds the last one reported.
  engine::Job job(std::vector<ConfigureRequest> requests) {
    return ConfigureJob(std::move(requests), LinkKind::Tcp, kPreambles, nullptr,
                        [this](const ConfigureResult& r) { result = r; });
  }
  void run(std::vector<ConfigureRequest> requests) { wire.run(job(std::move(requests))); }

  // The HART commands sent, in order (command 0 included), from the frames.
  std::vector<int> hartCommands() const {
    // Leading 0xFF preamble bytes are skipped, as are gateway "QQ" frames and frames made only of
    // 0xFF. A 0x82 delimiter is followed by a five-byte address, putting the command six bytes
    // after it; otherwise it sits two bytes after. For example, FF FF 82 plus five address bytes
    // puts the command at index 8. A frame too short to reach that index is left out.
    std::vector<int> commands;
    for (const auto& sent : wire.sent) {
      const std::size_t at = sent.frame.find_first_not_of('\xFF');
      if (at == std::string::npos || sent.frame.starts_with("QQ")) continue;
      const auto delimiter = static_cast<std::uint8_t>(sent.frame[at]);
      const std::size_t command = at + (delimiter == 0x82 ? 6 : 2);
      if (command < sent.frame.size()) commands.push_back(static_cast<std::uint8_t>(sent.frame[command]));
    }
    return commands;
  }
};

ConfigureRequest Asking(int channel, std::initializer_list<std::pair<ConfigureField, const char*>> fields) {
  ConfigureRequest request;
  request.channel = channel;
  for (const auto& [field, text] : fields) {
    // The message after EXPECT_FALSE is built only on failure, so *refusal is read only when a
    // refusal is present.
    const auto refusal = SetFieldFromText(request.wanted, field, text);
    EXPECT_FALSE(refusal) << *refusal;
  }
  // A request whose fields are refused together is reported here, while the request is still
  // returned for the test to run.
  EXPECT_EQ(CheckTarget(request.wanted), std::vector<std::string>{});
  return request;
}

// Gives the first write recorded for the field, or nullptr when the field was not written.
const FieldWrite* WriteOf(const InstrumentConfiguration& c, ConfigureField field) {
  const auto it = std::find_if(c.writes.begin(), c.writes.end(),
                               [field](const FieldWrite& w) { return w.field == field; });
  return it == c.writes.end() ? nullptr : &*it;
}

using F = ConfigureField;

TEST(ConfigureJob, WritesEachFieldReadsItBackAndKeepsAsFoundAndAsLeft) {
  SimRig rig;
  ConfigureRequest request = Asking(kPt101, {{F::Tag, "pt-201"},
                                             {F::Descriptor, "FEED PRESSURE"},
                                             {F::Units, "bar"},
                                             {F::Range, "0:1.6"},
                                             {F::Damping, "1.2"},
                                             {F::LongTag, "PT-201 feed pressure, pump 2"}});
  request.resetConfigurationChanged = true;
  rig.run({request});
  ASSERT_TRUE(rig.result);
  EXPECT_TRUE(rig.result->status.done()) << rig.result->status.words;
  EXPECT_EQ(rig.result->mode.restore, ModeOutcome::Restore::Done);
  EXPECT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  EXPECT_EQ(rig.wire.framesSent().back(), "QQS#MD:1#");
  // Command 0 and five reads record the as-found state. The field writes then go out in a fixed
  // order, each followed by its read back: 18 with 13, 22 with 20, 44, 35 and 34 each with 15.
  // Command 38 comes last, with no read back. Tag and descriptor share the single 18, which is why
  // six writes come from five write commands.
  EXPECT_EQ(rig.hartCommands(),
            (std::vector<int>{0, 13, 12, 20, 15, 16, 18, 13, 22, 20, 44, 15, 35, 15, 34, 15, 38}));

  ASSERT_EQ(rig.result->instruments.size(), 1u);
  const InstrumentConfiguration& c = rig.result->instruments[0];
  EXPECT_TRUE(c.status.done()) << c.status.words;
  EXPECT_TRUE(AsWished(c));
  EXPECT_EQ(c.writeProtected, false);
  EXPECT_EQ(FieldText(c.asFound, F::Tag), "PT-101");
  EXPECT_EQ(FieldText(c.asFound, F::Range), "0 to 200 KPa");
  EXPECT_EQ(FieldText(c.asFound, F::Damping), "0.5 s");
  EXPECT_EQ(FieldText(c.asLeft, F::Tag), "PT-201");
  EXPECT_EQ(FieldText(c.asLeft, F::Descriptor), "FEED PRESSURE");
  EXPECT_EQ(FieldText(c.asLeft, F::Range), "0 to 1.6 bar");
  EXPECT_EQ(FieldText(c.asLeft, F::Damping), "1.2 s");
  EXPECT_EQ(FieldText(c.asLeft, F::LongTag), "PT-201 feed pressure, pump 2");
  // Not asked for: as found.
  EXPECT_EQ(FieldText(c.asLeft, F::Message), FieldText(c.asFound, F::Message));
  // One FieldWrite is kept per asked field, not per command, so the shared tag-and-descriptor
  // write counts twice.
  ASSERT_EQ(c.writes.size(), 6u);
  for (const FieldWrite& w : c.writes) {
    EXPECT_EQ(w.verdict, WriteVerdict::Written) << FieldName(w.field) << ": " << w.words;
    EXPECT_EQ(w.words, "written");
  }
  EXPECT_EQ(c.flagReset, "reset");
  EXPECT_TRUE(c.flagResetDone);

  const sim::InstrumentState& kept = rig.gateway.Instruments()[kPt101];
  // Only six characters are compared because the stored tag holds padding after the text.
  EXPECT_EQ(kept.tag.substr(0, 6), "PT-201");
  EXPECT_FALSE(kept.configurationChanged);
}

TEST(ConfigureJob, AFieldAsWantedAlreadyIsNotWrittenAndTheFlagStaysWithoutBeingAsked) {
  SimRig rig;
  rig.run({Asking(kPt101, {{F::Tag, "PT-101"}, {F::Damping, "2"}})});
  ASSERT_TRUE(rig.result);
  const InstrumentConfiguration& c = rig.result->instruments.at(0);
  // The tag already reads PT-101, so it is listed as unchanged and only damping's 34 and its 15
  // follow the as-found reads.
  EXPECT_EQ(c.unchanged, std::vector<ConfigureField>{F::Tag});
  ASSERT_EQ(c.writes.size(), 1u);
  EXPECT_EQ(c.writes[0].field, F::Damping);
  EXPECT_EQ(rig.hartCommands(), (std::vector<int>{0, 13, 12, 20, 15, 16, 34, 15}));
  // The configuration-changed flag is reset only when asked: flagReset stays empty and the
  // instrument's flag stays set.
  EXPECT_FALSE(c.flagReset);
  EXPECT_TRUE(AsWished(c));
  EXPECT_TRUE(rig.gateway.Instruments()[kPt101].configurationChanged);
}

// What the instrument refuses or changes is named, and the writes after it still go out.
TEST(ConfigureJob, ARefusedWriteAndAValueThatReadsBackOtherwiseAreNamed) {
  SimRig rig;
  // The 2000 upper value is taken in the instrument's current units, kPa. It is refused as too
  // high, and the range as left stays as found, "0 to 200 KPa". Damping 0.55 is taken but reads
  // back as 0.6.
  rig.run({Asking(kPt101, {{F::Range, "0:2000"}, {F::Damping, "0.55"}})});
  ASSERT_TRUE(rig.result);
  const InstrumentConfiguration& c = rig.result->instruments.at(0);
  EXPECT_TRUE(c.status.done()) << c.status.words;
  EXPECT_FALSE(AsWished(c));
  const FieldWrite* range = WriteOf(c, F::Range);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->verdict, WriteVerdict::Refused);
  EXPECT_NE(range->words.find("refused: upper range value too high"), std::string::npos)
      << range->words;
  EXPECT_EQ(FieldText(c.asLeft, F::Range), "0 to 200 KPa");
  const FieldWrite* damping = WriteOf(c, F::Damping);
  ASSERT_TRUE(damping);
  EXPECT_EQ(damping->verdict, WriteVerdict::ReadsBackOther);
  // Only the first 17 characters of the words are fixed here; the rest is not compared.
  EXPECT_EQ(damping->words.substr(0, 17), "reads back 0.6 s ") << damping->words;
  EXPECT_EQ(rig.result->mode.restore, ModeOutcome::Restore::Done);
}

TEST(ConfigureJob, AProtectedInstrumentGetsNoWriteAndAHart5OneNoLongTag) {
  SimRig rig;
  rig.gateway.ProtectInstrument(true);
  rig.run({Asking(kLt108, {{F::Tag, "LT-208"}, {F::Damping, "1"}})});
  ASSERT_TRUE(rig.result);
  const InstrumentConfiguration& c = rig.result->instruments.at(0);
  EXPECT_EQ(c.writeProtected, true);
  // With the instrument protected, only the as-found reads go out, and neither field gets a write
  // command.
  EXPECT_EQ(rig.hartCommands(), (std::vector<int>{0, 13, 12, 15, 16}));  // no 20 before HART 6
  ASSERT_EQ(c.writes.size(), 2u);
  for (const FieldWrite& w : c.writes) {
    EXPECT_EQ(w.verdict, WriteVerdict::NotSent);
    EXPECT_EQ(w.words, "not written: the instrument is write-protected");
  }
  EXPECT_FALSE(AsWished(c));

  SimRig hart5;
  hart5.run({Asking(kLt108, {{F::LongTag, "LT-108 tank T-2"}})});
  ASSERT_TRUE(hart5.result);
  const FieldWrite* longTag = WriteOf(hart5.result->instruments.at(0), F::LongTag);
  ASSERT_TRUE(longTag);
  EXPECT_EQ(longTag->verdict, WriteVerdict::Refused);
  // The long tag is refused from the as-found HART version without sending 22, so the commands
  // sent are the reads alone.
  EXPECT_EQ(longTag->words,
            "refused: a HART 5 instrument has no long tag (it came with HART 6)");
  EXPECT_EQ(hart5.hartCommands(), (std::vector<int>{0, 13, 12, 15, 16}));
}

TEST(ConfigureJob, ASilentInstrumentWritesNothingAndTheNextChannelGoesOn) {
  SimRig rig;
  rig.gateway.SilenceInstrument(true);
  rig.run({Asking(sim::kSilentInstrumentChannel, {{F::Damping, "1"}}),
           Asking(kPt101, {{F::Damping, "1"}})});
  ASSERT_TRUE(rig.result);
  ASSERT_EQ(rig.result->instruments.size(), 2u);
  const InstrumentConfiguration& silent = rig.result->instruments[0];
  EXPECT_EQ(silent.status.kind, JobStatus::Kind::NoAnswer);
  ASSERT_EQ(silent.writes.size(), 1u);
  EXPECT_EQ(silent.writes[0].verdict, WriteVerdict::NotSent);
  // The silent channel's failure on command 0 is carried into the words of each write not sent.
  // The second channel is still configured, and the mode is restored afterwards.
  EXPECT_EQ(silent.writes[0].words.substr(0, 42), "not written: channel 6 HART command 0: no ");
  EXPECT_FALSE(AsWished(silent));
  EXPECT_TRUE(AsWished(rig.result->instruments[1]));
  EXPECT_EQ(rig.result->mode.restore, ModeOutcome::Restore::Done);
}

// A stop between a write and its read back: the write is not known to be taken, the rest is not
// sent, and the mode is put back by the owner's restore.
TEST(ConfigureJob, AStopMidWriteLeavesTheModeToRestoreAndSaysWhatIsNotKnown) {
  SimRig rig;
  // The job is started on the engine rather than run to completion, so the clock can be advanced
  // by hand.
  rig.wire.engine.start(rig.job({Asking(kPt101, {{F::Damping, "3"}, {F::Tag, "PT-301"}})}));
  // The clock advances one millisecond at a time, for at most 60 seconds, until seven commands are
  // out: the six as-found commands and the tag's 18, whose read back has not yet gone. Tag is
  // written before damping even though damping was asked first.
  for (int ms = 0; ms < 60000 && rig.hartCommands().size() < 7; ++ms) rig.wire.clock.advance(1);
  ASSERT_EQ(rig.hartCommands().back(), 18);
  rig.wire.engine.stop("stopped by the operator");
  ASSERT_TRUE(rig.result);
  EXPECT_EQ(rig.result->status.kind, JobStatus::Kind::Stopped);
  // A stop does not put the mode back itself: restore stays Pending and the gateway is left in
  // transparent mode.
  EXPECT_EQ(rig.result->mode.restore, ModeOutcome::Restore::Pending);
  const InstrumentConfiguration& c = rig.result->instruments.at(0);
  ASSERT_EQ(c.writes.size(), 2u);
  EXPECT_EQ(c.writes[0].field, F::Tag);
  // The tag's 18 went out but was never read back, so it is NotVerified rather than Written, and
  // the damping write is never sent.
  EXPECT_EQ(c.writes[0].verdict, WriteVerdict::NotVerified);
  EXPECT_EQ(c.writes[1].field, F::Damping);
  EXPECT_EQ(c.writes[1].verdict, WriteVerdict::NotSent);
  EXPECT_EQ(c.writes[1].words, "not written: stopped by the operator");
  EXPECT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::Transparent);

  std::optional<ModeOutcome> restored;
  // RestoreModeJob is given the stopped job's mode outcome and switches the gateway back to Modbus
  // RTU.
  rig.wire.run(RestoreModeJob(rig.result->mode, LinkKind::Tcp,
                              [&restored](const ModeOutcome& m) { restored = m; }));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->restore, ModeOutcome::Restore::Done);
  EXPECT_EQ(rig.gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
}

}  // namespace
}  // namespace kv::jobs
