// The "Configure" panel of the "Instruments" page against the simulator's gateway in process:
// read as found, the typed changes asked about and written, each field's outcome and the
// instrument as left, the row updated, the report's table; nothing sent without a read or with
// a value that cannot be stored; a protected instrument; Cancel mid-write puts the mode back.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextDocument>

#include "app/gateway/report_builder.h"
#include "app/instruments_page_fixture.h"
#include "sim/instrument_table.h"

namespace kv::test {
namespace {

// Drives the Configure panel of the Instruments page through its widgets, then checks the field
// table, the status line, the page's row, the report and the simulated gateway. The fixture shows
// the panel on construction, finds a field's row by the text in its field column, and reads or
// types one column of that row. A write is judged only after readChannel has read a channel,
// because the panel writes fields only where they differ from what was read. serveRead then runs
// the exchange until the page is idle. The titles recorded by the base fixture's confirm hook
// count the questions asked.
class ConfigurePanelTest : public InstrumentsPageTest {
 protected:
  ConfigurePanelTest() {
    panel = instruments->Configure;
    instruments->InstrumentsTools->setCurrentWidget(panel);
  }
  // Looks for an exact match of the label in every row. When no row matches, it records a failure
  // and returns row 0, so the test goes on against the first row instead of stopping.
  int rowOf(const char* label) const {
    for (int r = 0; r < panel->ConfigureFields->rowCount(); ++r)
      if (panel->ConfigureFields->item(r, ConfigurePanel::kField)->text() == label) return r;
    ADD_FAILURE() << "no row " << label;
    return 0;
  }
  QString at(const char* label, int column) const {
    return panel->ConfigureFields->item(rowOf(label), column)->text();
  }
  void type(const char* label, const QString& text) {
    panel->ConfigureFields->item(rowOf(label), ConfigurePanel::kNew)->setText(text);
  }
  // An outcome counts as red when the red part of its text colour is above 0x80. This is how the
  // tests tell failures from plain outcomes.
  bool red(const char* label) const {
    return panel->ConfigureFields->item(rowOf(label), ConfigurePanel::kOutcome)
               ->foreground()
               .color()
               .red() > 0x80;
  }
  ::testing::AssertionResult readChannel(int channel) {
    panel->ConfigureChannel->setCurrentIndex(channel);
    panel->ConfigureRead->click();
    return serveRead();
  }

  ConfigurePanel* panel = nullptr;
};

TEST_F(ConfigurePanelTest, ReadWriteAndEachFieldAsLeftWithItsOutcome) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  ASSERT_TRUE(readChannel(0));
  EXPECT_EQ(status(), "read: as found");
  EXPECT_EQ(at("Tag", ConfigurePanel::kFound), "PT-101");
  EXPECT_EQ(at("Tag", ConfigurePanel::kNew), "PT-101");
  EXPECT_EQ(at("Range", ConfigurePanel::kFound), "0 to 200 KPa");
  // The New column holds the range in an editable form, lower and upper value split by a colon,
  // while Found shows it with its unit.
  EXPECT_EQ(at("Range", ConfigurePanel::kNew), "0:200");
  EXPECT_EQ(at("Long tag", ConfigurePanel::kFound), "PT-101 inlet pressure, pump 1");
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::ModbusRtu);

  type("Tag", "pt-201");
  type("Range", "0:150");
  type("Damping", "0.55");
  panel->ConfigureWrite->click();
  // There are two questions by now, the read's and the write's, so the write asked once before
  // anything was sent.
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[1], "Write to the instrument");
  for (const char* line :
       {"Tag: PT-101 → PT-201", "Range: 0 to 200 KPa → 0 to 150", "Damping: 0.5 s → 0.55 s",
        "Tag: \"pt-201\" is stored as \"PT-201\"", "127.0.0.1", "does not answer the control system"})
    EXPECT_TRUE(questions[1].contains(QString::fromUtf8(line))) << line << "\nin\n"
                                                                << questions[1].toStdString();
  ASSERT_TRUE(serveRead());
  EXPECT_EQ(at("Tag", ConfigurePanel::kOutcome), "written");
  EXPECT_EQ(at("Tag", ConfigurePanel::kLeft), "PT-201");
  EXPECT_FALSE(red("Tag"));
  EXPECT_EQ(at("Range", ConfigurePanel::kLeft), "0 to 150 KPa");
  // The simulated instrument keeps damping in steps of 0.1 s: said in red, never "written".
  EXPECT_TRUE(at("Damping", ConfigurePanel::kOutcome).startsWith("reads back 0.6 s"))
      << at("Damping", ConfigurePanel::kOutcome).toStdString();
  EXPECT_TRUE(red("Damping"));
  EXPECT_EQ(at("Message", ConfigurePanel::kOutcome), "");
  // Three fields were typed: Tag, Range and Damping. Tag and Range read back as typed and Damping
  // does not, hence 2 of 3. The untouched Message is not counted.
  EXPECT_EQ(status(), "write: 2 of 3 fields read back as written");
  EXPECT_EQ(cell(0, InstrumentsPage::kTag), "PT-201");
  EXPECT_EQ(cell(0, InstrumentsPage::kRange), "0 to 150 KPa");
  EXPECT_EQ(gateway.Instruments()[0].tag.substr(0, 6), "PT-201");
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  EXPECT_FALSE(redMode());

  // The report holds the instrument as found and as left.
  ASSERT_EQ(form->Configurations.size(), 1u);
  QTextDocument document;
  document.setHtml(ReportHtml(page->reportContent()));
  const QString text = document.toPlainText();
  for (const char* expected : {"Instruments configured: 1 instrument: 0 as written, 1 not",
                               "Instrument configuration", "Channel 1, PT-201: not as wished",
                               "PT-101", "0 to 200 KPa", "0 to 150 KPa", "reads back 0.6 s"})
    EXPECT_TRUE(text.contains(expected)) << expected << "\nin\n" << text.toStdString();
  // A PDF copy of the report is written only when KV_REPORT_COPY names a file, and an empty result
  // is what the test takes as success.
  if (const QString copy = qEnvironmentVariable("KV_REPORT_COPY"); !copy.isEmpty()) {
    QFile::remove(copy);
    EXPECT_EQ(WriteReportPdf(copy, page->reportContent()), "");
  }

  // What the instrument holds now is not written again.
  panel->ConfigureWrite->click();
  // Still two questions: every New value now equals what was read back, so the panel refuses
  // before asking.
  EXPECT_EQ(titles.size(), 2u);
  EXPECT_EQ(status(), "Nothing to write: every new value is what the instrument holds.");
}

TEST_F(ConfigurePanelTest, NothingGoesOutWithoutAReadOrWithAValueThatCannotBeStored) {
  openLink(false);
  panel->ConfigureWrite->click();
  EXPECT_EQ(status(), "Read the instrument on channel 1 first: its fields are written only where "
                      "they differ from what it holds.");
  ASSERT_TRUE(readChannel(0));
  // Counts the frames sent so far, so the final check sees only frames from the two refused
  // writes.
  const std::size_t before = framesFrom(0).size();
  type("Damping", "-1");
  panel->ConfigureWrite->click();
  EXPECT_TRUE(status().startsWith("Damping: ")) << status().toStdString();
  type("Damping", "0.5");
  // A date that does not exist is refused like a negative damping, each time with the field's name
  // at the start of the status.
  type("Date", "2026-02-30");
  panel->ConfigureWrite->click();
  EXPECT_TRUE(status().startsWith("Date: ")) << status().toStdString();
  EXPECT_EQ(framesFrom(before).size(), 0u);
  EXPECT_EQ(titles.size(), 1u);  // the read's only
}

TEST_F(ConfigurePanelTest, AProtectedInstrumentIsWrittenNothingAndSaysSoInRed) {
  gateway.ProtectInstrument(true);
  openLink(true);
  // The read goes to the simulator's write-protect channel, and the read alone already reports the
  // protection.
  ASSERT_TRUE(readChannel(sim::kWriteProtectChannel));
  EXPECT_TRUE(status().contains("the instrument is write-protected")) << status().toStdString();
  type("Tag", "LT-208");
  panel->ConfigureWrite->click();
  ASSERT_TRUE(serveRead());
  EXPECT_EQ(at("Tag", ConfigurePanel::kOutcome), "not written: the instrument is write-protected");
  EXPECT_TRUE(red("Tag"));
  // As left keeps the tag read before, LT-108, since nothing reached the instrument.
  EXPECT_EQ(at("Tag", ConfigurePanel::kLeft), "LT-108");
  EXPECT_EQ(status(), "write: 0 of 1 fields read back as written");
}

TEST_F(ConfigurePanelTest, CancelMidWritePutsTheModeBackAndSaysWhatIsNotKnown) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  ASSERT_TRUE(readChannel(0));
  type("Damping", "3");
  type("Message", "NEW MESSAGE");
  panel->ConfigureWrite->click();
  // Eleven frames are served before Cancel, so the stop lands partway through the write and the
  // damping is reported as not written.
  ASSERT_TRUE(serveFrames(8));  // mode query and switch, channel, 0, 13, 12, 20, 15
  ASSERT_TRUE(serveFrames(3));  // 16, then the message's write and its read back
  instruments->InstrumentsCancel->click();
  ASSERT_TRUE(serveRead());
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  EXPECT_FALSE(redMode());
  EXPECT_EQ(at("Damping", ConfigurePanel::kOutcome), "not written: cancelled");
  EXPECT_TRUE(red("Damping"));
}

}  // namespace
}  // namespace kv::test
