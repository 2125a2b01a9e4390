// The "Instruments" page in the window on fake links and the manual clock, against the
// simulator's gateway in process: "Read instruments" fills a row per channel through the mode
// guard, on either link and with the gateway in either mode at the start; the command panel
// shows one command's reply in named fields; Cancel, an operator command on another page and
// closing the window each leave the gateway in the mode it was found in, the restore going out
// before the operator's command; a link that dies says in red that the mode may be left.
#include "app/instruments/instruments_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QScrollBar>

#include "app/instruments_page_fixture.h"
#include "app/widgets/lazy_page.h"
#include "gateway/system_frames.h"
#include "hart/hart_frames.h"
#include "sim/loop_faults.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

constexpr const char* kModbusMode = "QQS#MD:1#";

// Not the page fixture: that one builds the page.
TEST_F(FormTest, TheInstrumentsPageFollowsMonitorAndIsBuiltWhenFirstShown) {
  ASSERT_EQ(form->PageControl1->count(), 9);
  EXPECT_EQ(form->PageControl1->tabText(8), "Instruments");
  EXPECT_EQ(form->PageControl1->widget(8), form->InstrumentsTab);
  EXPECT_FALSE(form->InstrumentsTab->built());
  form->show();
  form->PageControl1->setCurrentIndex(8);
  EXPECT_TRUE(form->InstrumentsTab->built());
  EXPECT_TRUE(form->Instruments()->isVisible());
  // At the window's own size all eight channels are in sight without scrolling.
  QApplication::processEvents();
  const QTableWidget* table = form->Instruments()->InstrumentsTable;
  EXPECT_EQ(table->verticalScrollBar()->maximum(), 0);
  EXPECT_GE(table->viewport()->height(), table->rowViewportPosition(7) + table->rowHeight(7));
}

struct Start {
  bool serial;
  sim::WorkingMode mode;
};

class EveryStart : public InstrumentsPageTest, public ::testing::WithParamInterface<Start> {};

TEST_P(EveryStart, ReadFillsEveryRowAndLeavesTheModeAsFound) {
  openLink(GetParam().serial);
  startIn(GetParam().mode);
  instruments->InstrumentsRead->click();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(titles[0], "Read instruments");
  EXPECT_TRUE(questions[0].contains(GetParam().serial ? "COM4" : "127.0.0.1"))
      << questions[0].toStdString();
  EXPECT_TRUE(questions[0].contains("does not answer the control system"));
  ASSERT_TRUE(instruments->running());
  ASSERT_TRUE(serveRead());

  EXPECT_EQ(status(), "read: 8 of 8 instruments answered");
  const char* tags[] = {"PT-101", "FT-102", "TT-103", "LT-104",
                        "FT-105", "FT-106", "PT-107", "LT-108"};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(cell(c, InstrumentsPage::kTag), tags[c]) << c;
  EXPECT_EQ(cell(0, InstrumentsPage::kDescriptor), "INLET PRESSURE");
  EXPECT_EQ(cell(0, InstrumentsPage::kRange), "0 to 200 KPa");
  EXPECT_EQ(cell(2, InstrumentsPage::kTransferFunction), "linear");
  EXPECT_EQ(cell(2, InstrumentsPage::kDamping), "2 s");
  EXPECT_EQ(cell(7, InstrumentsPage::kHartRevision), "5");
  EXPECT_EQ(cell(0, InstrumentsPage::kStatus), "good");
  EXPECT_TRUE(cell(0, InstrumentsPage::kPv).endsWith(" KPa"))
      << cell(0, InstrumentsPage::kPv).toStdString();
  EXPECT_TRUE(cell(0, InstrumentsPage::kLoopCurrent).endsWith(" mA"));
  EXPECT_FALSE(cell(0, InstrumentsPage::kDeviceId).isEmpty());
  EXPECT_EQ(gateway.State().system.mode, GetParam().mode);
  EXPECT_FALSE(redMode());
  EXPECT_TRUE(mode().contains(GetParam().mode == sim::WorkingMode::ModbusRtu ? "and back"
                                                                             : "left as it was"))
      << mode().toStdString();
}

INSTANTIATE_TEST_SUITE_P(InstrumentsPage, EveryStart,
                         ::testing::Values(Start{true, sim::WorkingMode::ModbusRtu},
                                           Start{true, sim::WorkingMode::Transparent},
                                           Start{false, sim::WorkingMode::ModbusRtu},
                                           Start{false, sim::WorkingMode::Transparent}));

TEST_F(InstrumentsPageTest, DecliningTheQuestionSendsNothing) {
  openLink(false);
  agree = false;
  instruments->InstrumentsRead->click();
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_FALSE(instruments->running());
  EXPECT_TRUE(tcp.sentBuf.empty());
}

TEST_F(InstrumentsPageTest, MalfunctionAndMoreStatusShowInTheStatusColumn) {
  gateway.FailInstrument(true);
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  only(2);
  instruments->InstrumentsRead->click();
  ASSERT_TRUE(serveRead());
  const QString words = cell(2, InstrumentsPage::kStatus);
  EXPECT_TRUE(words.contains("device malfunction")) << words.toStdString();
  EXPECT_TRUE(words.contains("more status available"));
  EXPECT_NE(words, "good");
  EXPECT_TRUE(cell(0, InstrumentsPage::kTag).isEmpty());  // not ticked, not read
}

TEST_F(InstrumentsPageTest, CommandPanelShowsNamedFieldsWithUnits) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  CommandPanel* panel = instruments->Command;
  const auto choose = [&](int channel, int command) {
    panel->InstrumentChannel->setCurrentIndex(channel);
    panel->InstrumentCommand->setCurrentIndex(panel->InstrumentCommand->findData(command));
  };

  choose(0, 15);
  panel->InstrumentSend->click();
  ASSERT_TRUE(serveRead());
  QStringList rows = replyRows();
  EXPECT_TRUE(rows.contains("Response code=0: success")) << rows.join(" | ").toStdString();
  EXPECT_TRUE(rows.contains("Upper range value=200 KPa (unit 12)"))
      << rows.join(" | ").toStdString();
  EXPECT_TRUE(rows.contains("Damping=0.5 s")) << rows.join(" | ").toStdString();
  EXPECT_EQ(status(), "sent: answered");

  // The HART 5 instrument has no long tag.
  choose(7, 20);
  panel->InstrumentSend->click();
  ASSERT_TRUE(serveRead());
  rows = replyRows();
  EXPECT_TRUE(rows.contains("Response code=64: command not implemented"))
      << rows.join(" | ").toStdString();
  EXPECT_FALSE(rows.join("|").contains("Not in the reply"));

  // Command 9 takes 1 to 8 codes: nothing goes out otherwise.
  choose(0, 9);
  const std::size_t before = framesFrom(0).size();
  panel->InstrumentVariables->setText("0,1,2,3,4,5,6,7,8");
  panel->InstrumentSend->click();
  EXPECT_TRUE(status().startsWith("Command 9 takes 1 to 8")) << status().toStdString();
  EXPECT_FALSE(instruments->running());
  panel->InstrumentVariables->setText("0, 246");
  panel->InstrumentSend->click();
  ASSERT_TRUE(serveRead());
  EXPECT_GT(framesFrom(before).size(), 0u);
  EXPECT_TRUE(replyRows().join("|").contains("246 (PV)")) << replyRows().join(" | ").toStdString();
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
}

// The link dies while the gateway is in transparent mode: nothing can set it back, and the
// page says so in red.
TEST_F(InstrumentsPageTest, LinkThatDiesLeavesTheModeInRed) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  instruments->InstrumentsRead->click();
  ASSERT_TRUE(serveFrames(4));
  tcp.peerDisconnect();
  ASSERT_TRUE(serveRead());
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::Transparent);
  EXPECT_TRUE(mode().contains("not set back")) << mode().toStdString();
  EXPECT_TRUE(mode().contains("may be left in \"Transparent Mode\"")) << mode().toStdString();
  EXPECT_TRUE(redMode());
}

// A stop whose restore goes unanswered: the operator is told in red and in a message box, and
// the command that waited still runs.
TEST_F(InstrumentsPageTest, UnansweredRestoreIsToldAndTheCommandStillRuns) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  instruments->InstrumentsRead->click();
  ASSERT_TRUE(serveFrames(5));
  reply = [this](const std::string& frame) -> std::optional<std::string> {
    if (frame == kModbusMode) return std::nullopt;
    return simReply(frame);
  };
  form->Button6Click();
  ASSERT_TRUE(serveRead());
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::Transparent);
  EXPECT_TRUE(redMode());
  EXPECT_TRUE(mode().contains("may be left in \"Transparent Mode\"")) << mode().toStdString();
  ASSERT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(messages.entries[0].text, mode());
  EXPECT_EQ(tcp.sentText, std::vector<std::string>{gw::LinkCheckFrame()});
}

// ---- The loop check ------------------------------------------------------------------------

TEST_F(InstrumentsPageTest, CheckLoopsPutsEachVerdictBesideItsRowAndKeepsItForTheReport) {
  gateway.PublishWrongWordOrder(true);
  gateway.SilenceInstrument(true);
  openLink(true);
  startIn(sim::WorkingMode::ModbusRtu);
  instruments->Check->InstrumentsCheck->click();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(titles[0], "Check loops");
  // No whole reading on the "Gateway" page: the worst case, and it says so.
  EXPECT_TRUE(questions[0].contains("For at most ") &&
              questions[0].contains("(settings not known)"))
      << questions[0].toStdString();
  EXPECT_TRUE(questions[0].contains("does not answer the control system"));
  ASSERT_TRUE(serveRead());

  const int wrong = sim::kWrongWordOrderChannel, silent = sim::kSilentInstrumentChannel;
  for (int c = 0; c < 8; ++c) {
    const QString verdict = cell(c, InstrumentsPage::kCheckVerdict);
    const char* expected = c == wrong ? "mismatch" : c == silent ? "no HART answer" : "pass";
    EXPECT_EQ(verdict, expected) << c;
    const QColor colour = instruments->InstrumentsTable->item(c, InstrumentsPage::kCheckVerdict)
                              ->foreground()
                              .color();
    EXPECT_EQ(colour.green() > colour.red(), c != wrong && c != silent) << c;
  }
  EXPECT_EQ(cell(wrong, InstrumentsPage::kCheckValue), "Variable 2 (SV)");
  EXPECT_TRUE(instruments->InstrumentsTable->item(wrong, InstrumentsPage::kCheckVerdict)
                  ->toolTip()
                  .contains("matches with word order"));
  EXPECT_FALSE(cell(wrong, InstrumentsPage::kCheckModbus).isEmpty());
  EXPECT_EQ(cell(0, InstrumentsPage::kTag), "PT-101");  // the check read the instruments too
  // The gateway was found in MODBUS mode: the time it was blind is measured and told.
  EXPECT_TRUE(
      status().startsWith("loop check: 6 of 8 loops pass, 1 mismatch, 1 no HART answer; "
                          "the control system was without data for "))
      << status().toStdString();
  ASSERT_TRUE(form->LastLoopCheck->result.blindMs());
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  ASSERT_TRUE(form->LastLoopCheck);
  EXPECT_EQ(form->LastLoopCheck->result.passed(), 6);
  EXPECT_TRUE(form->LastLoopCheck->link.contains("COM4"));
}

// After a whole reading on the "Gateway" page the check knows what the registers mean and asks
// no setting again; a tolerance that is no finite number of 0 or more sends nothing, and the
// words name the field.
TEST_F(InstrumentsPageTest, CheckLoopsTakesTheGatewayPagesReadingAndRefusesBadTolerances) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  read();
  const std::size_t from = framesFrom(0).size();
  const struct {
    QLineEdit* field;
    const char* text;
    const char* named;
  } refused[] = {{instruments->Check->InstrumentsTolerance, "much", "other variables'"},
                 {instruments->Check->InstrumentsTolerance, "inf", "other variables'"},
                 {instruments->Check->InstrumentsTolerancePv, "nan", "PV's"},
                 {instruments->Check->InstrumentsToleranceMa, "-0.1", "loop current's"}};
  for (const auto& r : refused) {
    const QString kept = r.field->text();
    r.field->setText(r.text);
    instruments->Check->InstrumentsCheck->click();
    EXPECT_TRUE(questions.empty()) << r.text;
    EXPECT_TRUE(status().contains(r.named) && status().contains(r.text)) << status().toStdString();
    r.field->setText(kept);
  }
  instruments->Check->InstrumentsTolerance->setText("0.5");
  only(2);
  instruments->Check->InstrumentsCheck->click();
  ASSERT_TRUE(serveRead());
  EXPECT_TRUE(status().startsWith("loop check: 1 of 1 loop passes; the control system was without"))
      << status().toStdString();
  EXPECT_TRUE(questions.back().contains("For about ")) << questions.back().toStdString();
  for (const std::string& frame : framesFrom(from))
    EXPECT_FALSE(frame.starts_with("QQQ#QQ")) << frame;
  ASSERT_TRUE(form->LastLoopCheck);
  EXPECT_EQ(form->LastLoopCheck->result.tolerances.otherPercent, 0.5);
}

TEST_F(InstrumentsPageTest, CancellingACheckPutsTheModeBack) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  instruments->Check->InstrumentsCheck->click();
  ASSERT_TRUE(serveFrames(15));
  instruments->InstrumentsCancel->click();
  ASSERT_TRUE(serveRead());
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  EXPECT_EQ(framesFrom(0).back(), kModbusMode);
  EXPECT_TRUE(status().contains("check ended early: cancelled")) << status().toStdString();
  EXPECT_TRUE(mode().contains("and back")) << mode().toStdString();
}

// Cancel, an operator command on another page, closing the window: the job stops, the mode is
// put back first, and the mode set is what the gateway sees before anything else.
struct Stop {
  const char* what;
  void (*stop)(TForm1& form, InstrumentsPage& page);
  bool linkCheckAfter;  // the operator's link check goes out once the mode is back
};

class EveryStop : public InstrumentsPageTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(EveryStop, PutsTheModeBackBeforeAnythingElse) {
  openLink(false);
  startIn(sim::WorkingMode::ModbusRtu);
  instruments->InstrumentsRead->click();
  ASSERT_TRUE(serveFrames(5));  // mode query, mode set, channel, command 0, command 13
  ASSERT_EQ(gateway.State().system.mode, sim::WorkingMode::Transparent);
  GetParam().stop(*form, *instruments);
  EXPECT_TRUE(tcp.sentText.empty());  // the operator's command waits for the restore
  ASSERT_TRUE(serveRead());
  const std::vector<std::string> frames = framesFrom(5);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], kModbusMode);
  if (GetParam().linkCheckAfter) {
    EXPECT_EQ(tcp.sentText, std::vector<std::string>{gw::LinkCheckFrame()});
  } else {
    EXPECT_TRUE(tcp.sentText.empty());
  }
  EXPECT_EQ(gateway.State().system.mode, sim::WorkingMode::ModbusRtu);
  EXPECT_TRUE(mode().contains("and back")) << mode().toStdString();
  EXPECT_FALSE(redMode());
  EXPECT_TRUE(messages.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    InstrumentsPage, EveryStop,
    ::testing::Values(
        Stop{"Cancel", [](TForm1&, InstrumentsPage& page) { page.InstrumentsCancel->click(); },
             false},
        Stop{"LinkCheck", [](TForm1& form, InstrumentsPage&) { form.Button6Click(); }, true},
        Stop{"Close", [](TForm1& form, InstrumentsPage&) { form.close(); }, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kv::test
