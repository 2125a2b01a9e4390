// The "Gateway" page against the gateway simulator over its pseudo-terminal and loopback TCP, as
// a technician uses it: read the gateway, save it, open the file, change a channel, apply it and
// see it verified, and hand over the report. With KV_SHOTS_DIR set, the window is grabbed after
// the read and after the apply, and the report is left there, to be looked at.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScrollBar>

#include "app/gateway/gateway_page.h"
#include "e2e/sim_window_fixture.h"
#include "gateway/config_layout.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

// A read is ten exchanges, an apply some thirty and a read back; each may wait out a time-out.
constexpr int kJobWaitMs = 60000;

class GatewayPageSimTest : public SimWindowTest, public ::testing::WithParamInterface<Link> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_NO_FATAL_FAILURE(openLink(GetParam()));
    page = form->EnsureGatewayPage();
    page->askSavePath = [this] { return savePath; };
    page->askOpenPath = [this] { return openPath; };
    page->askReportPath = [this] { return reportPath; };
    page->confirmApply = [this](const ApplyQuestion& question) {
      questions.push_back(question);
      return answer;
    };
    form->show();
    form->PageControl1->setCurrentIndex(form->PageControl1->indexOf(page->parentWidget()));
  }

  void runJob(QPushButton* button) {
    button->click();
    ASSERT_TRUE(page->runner().running()) << page->GatewayOutcome->text().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !page->runner().running(); }, kJobWaitMs))
        << "the page's job did not end: " << page->GatewayOutcome->text().toStdString();
  }

  QModelIndex channelCell(int channel, std::string_view key) const {
    return page->channelModel()->index(channel, page->channelModel()->columnOf(key));
  }

  // With KV_SHOTS_DIR set, the window as it is now, named for the link and `what`.
  void shoot(const QString& what) {
    const QString shots = qEnvironmentVariable("KV_SHOTS_DIR");
    if (shots.isEmpty()) return;
    QDir().mkpath(shots);
    RunEventsFor(100);  // let the page lay itself out and paint
    const QString name =
        QString("gateway-%1-%2.png").arg(GetParam() == Link::Serial ? "serial" : "tcp", what);
    form->grab().save(QDir(shots).filePath(name));
    // The channel table's far side: the registers and the custom meter's settings.
    QTableView* channels = page->GatewayChannels;
    channels->scrollTo(channels->model()->index(7, channels->model()->columnCount() - 1));
    RunEventsFor(100);
    channels->grab().save(QDir(shots).filePath(QString(name).replace(".png", "-right.png")));
    channels->scrollToTop();
    channels->horizontalScrollBar()->setValue(0);
  }

  QString outcome() const { return page->GatewayOutcome->text(); }

  GatewayPage* page = nullptr;
  QString savePath = simDir.filePath("read.json");
  QString openPath = savePath;
  QString reportPath = simDir.filePath("report.pdf");
  std::vector<ApplyQuestion> questions;
  ApplyAnswer answer = gw::Rs485::Leave;
};

TEST_P(GatewayPageSimTest, ReadSaveOpenChangeApplyVerifyAndReport) {
  ASSERT_NO_FATAL_FAILURE(runJob(page->GatewayRead));
  ASSERT_EQ(outcome(), "read: done");
  EXPECT_TRUE(page->GatewayLink->text().contains("Gateway version: V1.0-SIM"))
      << page->GatewayLink->text().toStdString();
  EXPECT_EQ(channelCell(0, gw::key::kBufferClearTime).data().toString(), "10");
  EXPECT_EQ(channelCell(7, gw::key::kInstrumentType).data().toString(), "0)Custom_Meter");
  EXPECT_EQ(channelCell(7, "customMeter.addressBits").data().toString(), "8");
  shoot("read");

  page->GatewaySave->click();
  ASSERT_EQ(outcome(), "saved to " + savePath);
  page->GatewayOpen->click();
  ASSERT_EQ(page->GatewayShown->text(), "opened from read.json");

  // Channel 1 waits 42 s before it clears its buffer, and scales variable 1 by 2.5.
  ASSERT_TRUE(page->channelModel()->setData(channelCell(0, gw::key::kBufferClearTime), "42"));
  ASSERT_TRUE(page->channelModel()->setData(channelCell(0, "coefficients.variable1"), "2.5"));
  ASSERT_NO_FATAL_FAILURE(runJob(page->GatewayApply));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].changes,
            (QStringList{"channel 1, Buffer Clear Time (s): file 42, gateway 10",
                         "channel 1, Coefficient Variable 1: file \"2.5\", gateway \"1.000\""}));
  EXPECT_EQ(outcome(), "verified");
  EXPECT_EQ(page->reading()->channels[0].bufferClearTime, 42);
  const std::string channel1 = sim.ask("QQQ#QQ0#");
  EXPECT_NE(channel1.find("HART0:1,1,01,5,042"), std::string::npos) << channel1;
  EXPECT_TRUE(messages.entries.empty()) << shown();
  page->GatewayReportNotes->setPlainText("Technician: test run\nSite: loopback");
  shoot("verified");

  page->GatewayReport->click();
  ASSERT_EQ(outcome(), "report written to " + reportPath);
  QFile pdf(reportPath);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
  const QString shots = qEnvironmentVariable("KV_SHOTS_DIR");
  if (!shots.isEmpty()) {
    const QString kept = QDir(shots).filePath(
        QString("report-%1.pdf").arg(GetParam() == Link::Serial ? "serial" : "tcp"));
    QFile::remove(kept);
    QFile::copy(reportPath, kept);
  }
}

INSTANTIATE_TEST_SUITE_P(OnEitherLink, GatewayPageSimTest,
                         ::testing::ValuesIn(LinksHere(Link::Serial, Link::Tcp)),
                         [](const auto& info) {
                           return info.param == Link::Serial ? "Serial" : "Tcp";
                         });

// Linux only: the simulator's serial side is a pseudo-terminal, which Windows has not.
#if !defined(_WIN32)
class GatewayPageSerialSimTest : public GatewayPageSimTest {};

// The port is reopened at the gateway's new rate and parity, and the read-back goes through it.
TEST_P(GatewayPageSerialSimTest, NewRs485SettingsReopenThePseudoTerminalAndAreVerified) {
  ASSERT_NO_FATAL_FAILURE(runJob(page->GatewayRead));
  const QModelIndex baud = page->systemModel()->index(page->systemModel()->rowOf("rs485BaudRate"),
                                                      SystemTableModel::kValueColumn);
  ASSERT_TRUE(page->systemModel()->setData(baud, 4));  // 19200
  answer = gw::Rs485::Write;
  ASSERT_NO_FATAL_FAILURE(runJob(page->GatewayApply));
  EXPECT_EQ(outcome(), "verified");
  EXPECT_EQ(form->ComboBox11->Text(), "19200");
  EXPECT_EQ(form->Button1->text(), "close");
  EXPECT_TRUE(form->SerialOpen);
  const std::string system = sim.ask("QQQ#QX#");
  EXPECT_NE(system.find("BA1:40"), std::string::npos) << system;
  EXPECT_TRUE(messages.entries.empty()) << shown();
}

INSTANTIATE_TEST_SUITE_P(OnThePseudoTerminal, GatewayPageSerialSimTest,
                         ::testing::Values(Link::Serial), [](const auto&) { return "Serial"; });
#endif

}  // namespace
}  // namespace kv::test
