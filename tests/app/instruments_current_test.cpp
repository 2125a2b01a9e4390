// The "Loop current" tab of the "Instruments" page against the simulator's gateway in process:
// the ticked channels forced at each point, one of them publishing a wrong scale; the control
// system's reading typed in; Cancel, an operator command or closing mid-test gives every loop
// back and then the mode before anything else; a release that is not confirmed is said in red and in a message box.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextDocument>
#include <algorithm>

#include "app/gateway/report_builder.h"
#include "app/instruments_page_fixture.h"
#include "gateway/channel_frames.h"
#include "hart/hart_frames.h"
#include "hart/universal_commands.h"
#include "hart/write_requests.h"
#include "sim/hart_instrument.h"
#include "sim/loop_faults.h"

namespace kv::test {
namespace {

// Tests the Loop current tab: ticked channels are forced through each point and released, a typed
// control system reading is compared, points outside the loop are refused, an unconfirmed release
// is flagged, and every kind of stop gives the loop back before the mode. FixFrame builds the
// exact HART command 40 request for one channel, using the simulator's identity and default
// preambles; at 0 mA it is the release frame that reply hooks and frame lists compare against. The
// fixture flattens the result table into text rows and asks the simulator whether any instrument
// is still fixed.
std::string FixFrame(int channel, double milliamperes) {
  return *hart::UniversalRequestFrame(hart::kDefaultPreambleSetting, true,
                                      sim::InstrumentIdentity(channel),
                                      *hart::FindUniversalCommand(40),
                                      hart::FixedCurrentRequest(milliamperes).data);
}

class CurrentTestTabTest : public InstrumentsPageTest {
 protected:
  CurrentTestTabTest() { panel = instruments->Current; }
  // Each row becomes its cells joined by " | ". Cells without an item are skipped, which is why a
  // release row reads as just the channel and the words.
  QStringList rows() const {
    QStringList texts;
    for (int r = 0; r < panel->CurrentTable->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < CurrentTestPanel::kColumnCount; ++c) {
        const QTableWidgetItem* item = panel->CurrentTable->item(r, c);
        if (item) cells << item->text();
      }
      texts << cells.join(" | ");
    }
    return texts;
  }
  // True while the simulator holds a fixed current on any instrument, ticked or not.
  bool anyFixed() const {
    return std::any_of(gateway.Instruments().begin(), gateway.Instruments().end(),
                       [](const sim::InstrumentState& s) { return s.fixedCurrent.has_value(); });
  }
  CurrentTestPanel* panel = nullptr;
};

TEST_F(CurrentTestTabTest, TheTickedChannelsAreForcedAtEachPointAndGivenBack) {
  // The wrong scale shows at the ends of the range (3.6 mA for 4, 20.4 mA for 20) while 12 mA
  // still matches, so channel 1 fails and channel 2 passes.
  gateway.PublishWrongCurrentScale(true);
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  only(0);
  instruments->InstrumentChannels[1]->setChecked(true);
  panel->CurrentTest->click();
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Test loop current");
  for (const char* words : {"channel 1, 2 are forced to 4 mA, 12 mA, 20 mA", "manual or bypass",
                            "127.0.0.1", "returned to live current"})
    EXPECT_TRUE(questions[0].contains(words)) << words << "\nin\n" << questions[0].toStdString();
  ASSERT_TRUE(serveRead());
  const QStringList shown = rows();
  // Two channels, each with three default points and one release row, make 8 rows: rows 0 to 3 are
  // channel 1 and rows 4 to 7 are channel 2.
  ASSERT_EQ(shown.size(), 8) << shown.join("\n").toStdString();
  // The deviation is published minus forced: 3.6 - 4 = -0.4 mA. The control system column stays
  // "-" when nothing was typed.
  EXPECT_EQ(shown[0], "1 | 4 mA | 4 mA | 3.6 mA | - | -0.4 mA | fail: the gateway publishes 3.6 mA "
                      "for 4 mA");
  EXPECT_EQ(shown[1], "1 | 12 mA | 12 mA | 12 mA | - | 0 mA | pass");
  EXPECT_EQ(shown[3], "1 | returned to live current");
  EXPECT_EQ(shown[7], "2 | returned to live current");
  EXPECT_TRUE(status().startsWith("loop current test: 1 of 2 channels pass; the control system "
                                  "was without data for "))
      << status().toStdString();
  EXPECT_FALSE(anyFixed());
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  EXPECT_FALSE(redMode());

  // The report holds a sheet per channel.
  QTextDocument document;
  document.setHtml(ReportHtml(page->reportContent()));
  const QString text = document.toPlainText();
  for (const char* expected : {"Loop current test: 1 of 2 channels pass", "Channel 1: fail",
                               "Channel 2: pass", "Loop: returned to live current",
                               "fail: the gateway publishes 20.4 mA for 20 mA"})
    EXPECT_TRUE(text.contains(expected)) << expected << "\nin\n" << text.toStdString();
  if (const QString copy = qEnvironmentVariable("KV_REPORT_COPY"); !copy.isEmpty()) {
    QFile::remove(copy);
    EXPECT_EQ(WriteReportPdf(copy, page->reportContent()), "");
  }
}

TEST_F(CurrentTestTabTest, TheControlSystemsReadingTypedInIsCompared) {
  openLink(true);
  startIn(sim::WorkingMode::ModbusRtu);
  only(0);
  panel->CurrentPoints->setText("12");
  // With CurrentAsk ticked the test pauses at each point and enables CurrentNext, so serveUntil
  // waits for that instead of for idle.
  panel->CurrentAsk->setChecked(true);
  panel->CurrentTest->click();
  ASSERT_TRUE(serveUntil([&] { return panel->CurrentNext->isEnabled(); }));
  EXPECT_TRUE(status().startsWith("Every instrument is fixed at 12 mA")) << status().toStdString();
  EXPECT_TRUE(anyFixed());
  panel->CurrentTable->item(0, CurrentTestPanel::kControlSystem)->setText("12.3");
  panel->CurrentNext->click();
  ASSERT_TRUE(serveRead());
  // The gateway's deviation is 0 mA, yet the typed 12.3 mA makes the point fail on the control
  // system's reading.
  EXPECT_EQ(rows().value(0), "1 | 12 mA | 12 mA | 12 mA | 12.3 mA | 0 mA | fail: the control "
                             "system shows 12.3 mA");
  EXPECT_FALSE(anyFixed());
}

TEST_F(CurrentTestTabTest, PointsOutsideTheLoopAreRefusedBeforeAnythingIsSent) {
  openLink(false);
  panel->CurrentPoints->setText("4, 25");
  panel->CurrentTest->click();
  // 4 is accepted but 25 is above the 23 mA limit, so the refusal names it before any question or
  // frame.
  EXPECT_EQ(status(), "a point must lie between 3.5 mA and 23 mA, not 25 mA");
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(tcp.sentBuf.empty());
}

TEST_F(CurrentTestTabTest, AReleaseThatIsNotConfirmedIsSaidInRedAndInAMessageBox) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  only(0);
  panel->CurrentPoints->setText("4");
  // Drops the simulator's answer to channel 0's release frame and answers every other frame as
  // usual, so the release goes unconfirmed and the instrument stays fixed.
  reply = [this](const std::string& frame) -> std::optional<std::string> {
    if (frame == FixFrame(0, 0)) return std::nullopt;
    return simReply(frame);
  };
  panel->CurrentTest->click();
  ASSERT_TRUE(serveRead());
  EXPECT_TRUE(anyFixed());
  EXPECT_TRUE(redMode());
  EXPECT_TRUE(mode().contains("the instrument on channel 1 may still be fixed at 4 mA"))
      << mode().toStdString();
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_TRUE(messages.entries[0].text.contains("may still be fixed at 4 mA"));
  EXPECT_TRUE(status().contains("0 of 1 channel passes")) << status().toStdString();
}

// Cancel, an operator command on another page, or closing the window while the instruments are
// forced: the test stops, the loop is given back, then the mode, and only then does the command
// go out (or the window close).
struct CurrentStop {
  const char* what;
  // Stops the running test the way the operator would: Cancel on the page, the link check button
  // or closing the window.
  void (*stop)(TForm1& form, InstrumentsPage& page);
  // Whether the operator's link check frame must follow once the mode is restored.
  bool linkCheckAfter;
};

class EveryCurrentStop : public CurrentTestTabTest,
                         public ::testing::WithParamInterface<CurrentStop> {};

TEST_P(EveryCurrentStop, GivesTheLoopBackThenTheModeBeforeAnythingElse) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  only(0);
  panel->CurrentTest->click();
  // Frames are served only until an instrument is fixed, so the stop comes while the loop is
  // forced.
  ASSERT_TRUE(serveUntil([&] { return anyFixed(); }));
  const std::size_t stoppedAt = framesFrom(0).size();
  GetParam().stop(*form, *instruments);
  // The operator's own text command has not gone out yet; it waits behind the release and the
  // restore.
  EXPECT_TRUE(tcp.sentText.empty());  // the operator's command waits
  ASSERT_TRUE(serveRead());
  // Exactly these frames follow the stop, in this order: a mode frame, the transparent channel
  // selection, the release at 0 mA, then the mode frame that leaves the gateway in MODBUS RTU.
  EXPECT_EQ(framesFrom(stoppedAt),
            (std::vector<std::string>{gw::WorkingModeFrame(0), gw::TransparentChannelFrame(0),
                                      FixFrame(0, 0), gw::WorkingModeFrame(1)}));
  EXPECT_FALSE(anyFixed());
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  EXPECT_TRUE(rows().join("\n").contains("1 | returned to live current"))
      << rows().join("\n").toStdString();
  EXPECT_TRUE(messages.entries.empty());
  EXPECT_FALSE(redMode());
  if (GetParam().linkCheckAfter) {
    EXPECT_EQ(tcp.sentText, std::vector<std::string>{gw::LinkCheckFrame()});
  } else {
    EXPECT_TRUE(tcp.sentText.empty());
  }
}

// One instance per stop kind, named after its what field.
INSTANTIATE_TEST_SUITE_P(
    CurrentTestTab, EveryCurrentStop,
    ::testing::Values(
        CurrentStop{"Cancel", [](TForm1&, InstrumentsPage& page) { page.InstrumentsCancel->click(); },
                    false},
        CurrentStop{"LinkCheck", [](TForm1& form, InstrumentsPage&) { form.Button6Click(); }, true},
        CurrentStop{"Close", [](TForm1& form, InstrumentsPage&) { form.close(); }, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kv::test
