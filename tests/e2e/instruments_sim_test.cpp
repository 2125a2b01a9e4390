// The "Instruments" page against the gateway simulator, over its pseudo-terminal and over
// loopback TCP, with the gateway in either working mode at the start: every channel's
// instrument is read into its row and the gateway is left in the mode it was found in; a
// command sent from the panel reads as named fields; an instrument is configured from the
// "Configure" tab; the loop current test runs from its tab. With KV_SHOTS_DIR set, the window is
// grabbed on the page.
#include <gtest/gtest.h>

#include <QDir>
#include <tuple>

#include "app/instruments/instruments_page.h"
#include "app/widgets/lazy_page.h"
#include "e2e/sim_window_fixture.h"
#include "gateway/system_frames.h"
#include "sim/loop_faults.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

constexpr int kModbusMode = 1;
constexpr int kTransparentMode = 0;
constexpr int kReadWaitMs = 30000;

// With KV_SHOTS_DIR set, the window as it is now, as "<what>-serial.png" or "<what>-tcp.png".
void Shoot(QWidget& window, const QString& what, Link link) {
  const QString shots = qEnvironmentVariable("KV_SHOTS_DIR");
  if (shots.isEmpty()) return;
  QDir().mkpath(shots);
  window.grab().save(
      QDir(shots).filePath(what + (link == Link::Serial ? "-serial.png" : "-tcp.png")));
}

class InstrumentsSimTest : public SimWindowTest,
                           public ::testing::WithParamInterface<std::tuple<Link, int>> {
 protected:
  void shoot() {
    Shoot(*form, QString("instruments-%1").arg(std::get<1>(GetParam())), std::get<0>(GetParam()));
  }
};

TEST_P(InstrumentsSimTest, ReadsEveryInstrumentAndLeavesTheModeAsFound) {
  const auto [link, startMode] = GetParam();
  ASSERT_NO_FATAL_FAILURE(startSimulator());
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(startMode)), "OK");
  ASSERT_NO_FATAL_FAILURE(openLink(link));

  form->resize(1280, 800);
  form->show();
  form->PageControl1->setCurrentWidget(form->InstrumentsTab);
  InstrumentsPage* page = form->Instruments();
  QStringList questions;
  page->confirm = [&](const QString&, const QString& question) {
    questions << question;
    return true;
  };
  page->InstrumentsRead->click();
  ASSERT_EQ(questions.size(), 1);
  ASSERT_TRUE(WaitUntil([&] { return !page->running() && !form->Restoring(); }, kReadWaitMs))
      << page->InstrumentsStatus->text().toStdString();
  EXPECT_EQ(page->InstrumentsStatus->text().toStdString(), "read: 8 of 8 instruments answered");
  const char* tags[] = {"PT-101", "FT-102", "TT-103", "LT-104",
                        "FT-105", "FT-106", "PT-107", "LT-108"};
  for (int c = 0; c < 8; ++c)
    EXPECT_EQ(page->InstrumentsTable->item(c, InstrumentsPage::kTag)->text().toStdString(),
              tags[c]);
  EXPECT_EQ(sim.ask("QQQ#QX#").find("MD:" + std::to_string(startMode) + "#") != std::string::npos,
            true)
      << sim.ask("QQQ#QX#");

  // One command from the panel: the instrument's long tag.
  CommandPanel* panel = page->Command;
  panel->InstrumentChannel->setCurrentIndex(1);
  panel->InstrumentCommand->setCurrentIndex(panel->InstrumentCommand->findData(20));
  panel->InstrumentSend->click();
  ASSERT_TRUE(WaitUntil([&] { return !page->running() && !form->Restoring(); }, kReadWaitMs));
  QStringList rows;
  for (int r = 0; r < panel->InstrumentReply->rowCount(); ++r)
    rows << panel->InstrumentReply->item(r, 0)->text() + "=" +
                panel->InstrumentReply->item(r, 1)->text();
  EXPECT_TRUE(rows.contains("Long tag=FT-102 discharge flow, pump 1"))
      << rows.join(" | ").toStdString();
  shoot();

  // The window's own commands work on the link again.
  ASSERT_NO_FATAL_FAILURE(press(form->Button23));
  EXPECT_NE(memo().find("MD:" + std::to_string(startMode)), std::string::npos) << shown();
}

// The loop check end to end, with the simulator publishing one channel's variable in the wrong
// word order: that channel fails with the cause named, the others pass, and the gateway is left
// in "MODBUS_RTU Mode" as found. The process is held still, so that no value passes a crest
// between the two HART readings.
class LoopCheckSimTest : public SimWindowTest, public ::testing::WithParamInterface<Link> {};

TEST_P(LoopCheckSimTest, ChecksEveryLoopAndNamesTheWrongWordOrder) {
  ASSERT_NO_FATAL_FAILURE(startSimulator({"--fault", "word-order", "--hold", "3600"}));
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(kModbusMode)), "OK");
  ASSERT_NO_FATAL_FAILURE(openLink(GetParam()));
  form->resize(1280, 800);
  form->show();
  form->PageControl1->setCurrentWidget(form->InstrumentsTab);
  InstrumentsPage* page = form->Instruments();
  page->confirm = [](const QString&, const QString&) { return true; };
  page->Check->InstrumentsCheck->click();
  ASSERT_TRUE(WaitUntil([&] { return !page->running() && !form->Restoring(); }, 60000))
      << page->InstrumentsStatus->text().toStdString();
  EXPECT_TRUE(page->InstrumentsStatus->text().startsWith(
      "loop check: 7 of 8 loops pass, 1 mismatch; the control system was without data for "))
      << page->InstrumentsStatus->text().toStdString();
  for (int c = 0; c < 8; ++c) {
    const QTableWidgetItem* verdict =
        page->InstrumentsTable->item(c, InstrumentsPage::kCheckVerdict);
    EXPECT_EQ(verdict->text().toStdString(), c == sim::kWrongWordOrderChannel ? "mismatch" : "pass")
        << c << ": " << verdict->toolTip().toStdString();
  }
  EXPECT_TRUE(
      page->InstrumentsTable->item(sim::kWrongWordOrderChannel, InstrumentsPage::kCheckVerdict)
          ->toolTip()
          .contains("matches with word order"));
  EXPECT_NE(sim.ask("QQQ#QX#").find("MD:1#"), std::string::npos);
  Shoot(*form, "loopcheck", GetParam());
}

// An instrument configured from the "Configure" tab against the simulator: read as found, the
// tag and range typed, written, each read back, the gateway's mode as found.
class ConfigureSimTest : public SimWindowTest, public ::testing::WithParamInterface<Link> {};

TEST_P(ConfigureSimTest, WritesTheTypedFieldsAndShowsThemAsLeft) {
  ASSERT_NO_FATAL_FAILURE(startSimulator());
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(kModbusMode)), "OK");
  ASSERT_NO_FATAL_FAILURE(openLink(GetParam()));
  form->resize(1280, 800);
  form->show();
  form->PageControl1->setCurrentWidget(form->InstrumentsTab);
  InstrumentsPage* page = form->Instruments();
  page->confirm = [](const QString&, const QString&) { return true; };
  ConfigurePanel* panel = page->Configure;
  page->InstrumentsTools->setCurrentWidget(panel);
  panel->ConfigureChannel->setCurrentIndex(1);
  panel->ConfigureRead->click();
  const auto idle = [&] { return !page->running() && !form->Restoring(); };
  ASSERT_TRUE(WaitUntil(idle, kReadWaitMs)) << page->InstrumentsStatus->text().toStdString();
  QTableWidget* fields = panel->ConfigureFields;
  ASSERT_EQ(fields->item(0, ConfigurePanel::kFound)->text().toStdString(), "FT-102");
  fields->item(0, ConfigurePanel::kNew)->setText("FT-202");
  fields->item(7, ConfigurePanel::kNew)->setText("0:40");  // the range, in m3/h
  panel->ConfigureWrite->click();
  ASSERT_TRUE(WaitUntil(idle, kReadWaitMs)) << page->InstrumentsStatus->text().toStdString();
  EXPECT_EQ(page->InstrumentsStatus->text().toStdString(),
            "write: every field reads back as written");
  EXPECT_EQ(fields->item(0, ConfigurePanel::kLeft)->text().toStdString(), "FT-202");
  EXPECT_EQ(fields->item(0, ConfigurePanel::kOutcome)->text().toStdString(), "written");
  EXPECT_TRUE(fields->item(7, ConfigurePanel::kLeft)->text().startsWith("0 to 40 "));
  EXPECT_EQ(page->InstrumentsTable->item(1, InstrumentsPage::kTag)->text().toStdString(), "FT-202");
  EXPECT_NE(sim.ask("QQQ#QX#").find("MD:1#"), std::string::npos);
  Shoot(*form, "configure", GetParam());
}

// The loop current test from the "Loop current" tab against the simulator: two channels at two
// points, each point passing, each loop given back, the gateway's mode as found.
class CurrentTestSimTest : public SimWindowTest, public ::testing::WithParamInterface<Link> {};

TEST_P(CurrentTestSimTest, ForcesEachPointAndGivesEveryLoopBack) {
  ASSERT_NO_FATAL_FAILURE(startSimulator());
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(kModbusMode)), "OK");
  ASSERT_NO_FATAL_FAILURE(openLink(GetParam()));
  form->resize(1280, 800);
  form->show();
  form->PageControl1->setCurrentWidget(form->InstrumentsTab);
  InstrumentsPage* page = form->Instruments();
  page->confirm = [](const QString&, const QString&) { return true; };
  for (QCheckBox* box : page->InstrumentChannels) box->setChecked(false);
  page->InstrumentChannels[0]->setChecked(true);
  page->InstrumentChannels[2]->setChecked(true);
  page->Current->CurrentPoints->setText("4, 20");
  page->Current->CurrentTest->click();
  ASSERT_TRUE(WaitUntil([&] { return !page->running() && !form->Restoring(); }, 60000))
      << page->InstrumentsStatus->text().toStdString();
  EXPECT_TRUE(page->InstrumentsStatus->text().startsWith("loop current test: 2 of 2 channels pass"))
      << page->InstrumentsStatus->text().toStdString();
  const QTableWidget* table = page->Current->CurrentTable;
  ASSERT_EQ(table->rowCount(), 6);
  EXPECT_EQ(table->item(1, CurrentTestPanel::kGateway)->text().toStdString(), "20 mA");
  EXPECT_EQ(table->item(2, CurrentTestPanel::kForced)->text().toStdString(),
            "returned to live current");
  EXPECT_NE(sim.ask("QQQ#QX#").find("MD:1#"), std::string::npos);
  Shoot(*form, "current", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Links, CurrentTestSimTest,
                         ::testing::ValuesIn(LinksHere(Link::Serial, Link::Tcp)));

INSTANTIATE_TEST_SUITE_P(Links, ConfigureSimTest,
                         ::testing::ValuesIn(LinksHere(Link::Serial, Link::Tcp)));

INSTANTIATE_TEST_SUITE_P(Links, LoopCheckSimTest,
                         ::testing::ValuesIn(LinksHere(Link::Serial, Link::Tcp)));

INSTANTIATE_TEST_SUITE_P(Links, InstrumentsSimTest,
                         ::testing::Combine(::testing::ValuesIn(LinksHere(Link::Serial, Link::Tcp)),
                                            ::testing::Values(kModbusMode, kTransparentMode)));

}  // namespace
}  // namespace kv::test
