// The channels' instrument sections against the simulator's instruments on both links: read
// --instruments fills them, diff compares them field by field, a silent instrument is named
// and is no pass, apply says that it does not write them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cli_process.h"
#include "config/config_file.h"
#include "sim/instrument_table.h"
#include "sim/loop_faults.h"

namespace kv::cli::test {
namespace {

// What the simulator's instrument on `channel` holds, as a read takes it.
jobs::InstrumentSettings SimInstrument(int channel) {
  const sim::Instrument& i = sim::InstrumentOn(channel);
  jobs::InstrumentSettings s;
  s.tag = i.tag;
  s.descriptor = i.descriptor;
  s.message = i.message;
  if (i.hartRevision >= 6) s.longTag = i.longTag;  // a HART 5 instrument has none
  s.finalAssembly = i.finalAssemblyNumber;
  s.pvUnits = i.pvUnit;
  s.range = jobs::PvRange{static_cast<float>(i.rangeLow), static_cast<float>(i.rangeHigh)};
  s.damping = static_cast<float>(i.dampingSeconds);
  return s;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CliInstruments : public CliOnLink {
 protected:
  QString readInstrumentsInto(const QString& name, int exitCode = 0) {
    const QString file = path(name);
    const CliRun run = RunCli(QStringList{"read", "--instruments", "-o", file} + link());
    EXPECT_EQ(run.exitCode, exitCode) << Describe(run);
    said = run;
    return file;
  }
  CliRun said;
};

TEST_P(CliInstruments, ReadFillsEachEnabledChannelsSectionFromItsInstrument) {
  const QString file = readInstrumentsInto("gw.json");
  EXPECT_TRUE(Has(said.out, "and 8 of 8 instruments over")) << said.out;
  const config::LoadResult loaded = config::ReadConfigFile(file);
  ASSERT_TRUE(loaded.file) << loaded.error.toStdString();
  for (int c = 0; c < gw::kChannelCount; ++c) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(loaded.file->instruments[static_cast<std::size_t>(c)]);
    EXPECT_TRUE(*loaded.file->instruments[static_cast<std::size_t>(c)] == SimInstrument(c));
  }
  // The mode the gateway was in is left as it was.
  EXPECT_TRUE(Has(said.err, "the gateway was in \"Transparent Mode\", left as it was")) << said.err;
}

TEST_P(CliInstruments, DiffNamesTheFieldThatDiffersAndIsQuietWhenEqual) {
  const QString file = readInstrumentsInto("gw.json");
  const CliRun equal = RunCli(QStringList{"diff", file} + link());
  EXPECT_EQ(equal.exitCode, 0) << Describe(equal);
  EXPECT_EQ(equal.out, "");

  // A tag typed in lower case is what the instrument stores; another one differs.
  EditFile(file, "\"tag\": \"FT-102\"", "\"tag\": \"ft-102  \"");
  EditFile(file, "\"tag\": \"PT-101\"", "\"tag\": \"PT-100\"");
  const CliRun different = RunCli(QStringList{"diff", file} + link());
  EXPECT_EQ(different.exitCode, 1) << Describe(different);
  EXPECT_EQ(different.out, "channel 1, Instrument Tag: file \"PT-100\", instrument \"PT-101\"\n");

  // apply writes the one field that differs, reads it back, and diff finds nothing more.
  const CliRun apply = RunCli(QStringList{"apply", file} + link());
  EXPECT_EQ(apply.exitCode, 0) << Describe(apply);
  EXPECT_TRUE(Has(apply.out, "8 of 8 instruments read back as the file has them")) << apply.out;
  EXPECT_TRUE(Has(apply.out, "  Tag                    PT-101  ")) << apply.out;
  EXPECT_TRUE(Has(apply.out, "PT-100  ")) << apply.out;
  const CliRun after = RunCli(QStringList{"diff", file} + link());
  EXPECT_EQ(after.exitCode, 0) << Describe(after);
  EXPECT_EQ(after.out, "");

  // A section that cannot be stored stops the apply before anything is sent.
  EditFile(file, "\"damping\": 0.5", "\"damping\": -1");
  const CliRun refused = RunCli(QStringList{"apply", file} + link());
  EXPECT_EQ(refused.exitCode, 2) << Describe(refused);
}

INSTANTIATE_TEST_SUITE_P(Links, CliInstruments,
                         ::testing::ValuesIn(kv::test::LinksHere(Link::Pty, Link::Tcp)), LinkName);

// Silence is silence on either link: one is enough here.
TEST(CliInstrumentsSilent, ASilentInstrumentIsNamedAndIsNoPass) {
  kv::test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--fault", "silent-instrument", "--no-pty"})) << sim.error();
  const QStringList tcp = {"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.port())};
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath("gw.json");
  const std::string channel = std::to_string(sim::kSilentInstrumentChannel + 1);
  const CliRun read = RunCli(QStringList{"read", "--instruments", "-o", file} + tcp);
  EXPECT_EQ(read.exitCode, 4) << Describe(read);
  EXPECT_TRUE(Has(read.err, "channel " + channel +
                                ": no instrument section, the instrument was not read: channel " +
                                channel + " HART command 0: no answer"))
      << read.err;
  EXPECT_TRUE(Has(read.out, "and 7 of 8 instruments")) << read.out;
  config::LoadResult loaded = config::ReadConfigFile(file);
  ASSERT_TRUE(loaded.file) << loaded.error.toStdString();
  auto& silent = loaded.file->instruments[sim::kSilentInstrumentChannel];
  EXPECT_FALSE(silent);
  EXPECT_TRUE(loaded.file->instruments[0]);

  silent = SimInstrument(sim::kSilentInstrumentChannel);
  ASSERT_EQ(config::SaveConfigFile(file, *loaded.file), QString());
  const CliRun diff = RunCli(QStringList{"diff", file} + tcp);
  EXPECT_EQ(diff.exitCode, 4) << Describe(diff);
  EXPECT_EQ(diff.out, "");
  EXPECT_TRUE(Has(diff.err, "channel " + channel +
                                ": its instrument section is not compared, the instrument was not "
                                "read"))
      << diff.err;
}

}  // namespace
}  // namespace kv::cli::test
