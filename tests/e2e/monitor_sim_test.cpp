// The "Monitor" page against the gateway simulator, over its pseudo-terminal and over loopback
// TCP: it reads the formats, polls, and shows what the simulated instruments measure, each
// variable divided back by the coefficient the simulator multiplied it by; Stop gives the link
// back to the window. With KV_SHOTS_DIR set, the window is grabbed while it polls.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <limits>
#include <utility>

#include "app/monitor/monitor_page.h"
#include "app/widgets/lazy_page.h"
#include "e2e/sim_window_fixture.h"
#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "sim/process_values.h"
#include "support/qt_print.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

// The least and the greatest value `value` (0 the current, 1-4 the variables) of the simulated
// instrument on `channel` takes during the simulator's first `seconds`.
std::pair<double, double> SpanOf(int channel, int value, double seconds) {
  constexpr int kSamples = 1000;
  double low = std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::lowest();
  for (int i = 0; i <= kSamples; ++i) {
    const sim::ProcessValues values = sim::ChannelProcessValues(channel, seconds * i / kSamples);
    const double v =
        value == 0 ? values.loopCurrent : values.variables.at(static_cast<std::size_t>(value - 1));
    low = std::min(low, v);
    high = std::max(high, v);
  }
  const double slack = 1e-5 * std::max(std::abs(low), std::abs(high)) + 1e-6;
  return {low - slack, high + slack};
}

class MonitorSimTest : public SimWindowTest, public ::testing::WithParamInterface<Link> {
 protected:
  // With KV_SHOTS_DIR set, the window on the page after a few more seconds of polling, so the
  // chart has a line to show.
  void shoot(MonitorPage* page) {
    const QString shots = qEnvironmentVariable("KV_SHOTS_DIR");
    if (shots.isEmpty()) return;
    QDir().mkpath(shots);
    for (int value = 0; value < 5; ++value)
      page->MonitorValues->valueItem(1, value)->setCheckState(Qt::Checked);
    RunEventsFor(5000);
    const QString name =
        QString("monitor-%1.png").arg(GetParam() == Link::Serial ? "serial" : "tcp");
    form->grab().save(QDir(shots).filePath(name));
  }
};

TEST_P(MonitorSimTest, PollsTheSimulatorAndShowsWhatItsInstrumentsMeasure) {
  ASSERT_NO_FATAL_FAILURE(startSimulator());
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  // Channel 2's variables published times 4, -2, 1 and 0.5.
  ASSERT_EQ(sim.ask(gw::CoefficientsFrame(1, {"4.000", "-2.00", "1.000", "0.500"})), "OK");
  ASSERT_NO_FATAL_FAILURE(openLink(GetParam()));

  // As a technician's click does: the page is built while it is shown.
  form->show();
  form->PageControl1->setCurrentWidget(form->MonitorTab);
  MonitorPage* page = form->Monitor();
  for (QCheckBox* box : page->MonitorChannels) box->setChecked(false);
  page->MonitorChannels[1]->setChecked(true);
  page->MonitorChannels[7]->setChecked(true);
  page->MonitorInterval->setCurrentText("200 ms");
  page->MonitorStart->click();
  ASSERT_NO_FATAL_FAILURE(waitFor([&] { return page->statistics().good >= 3; }, "three polls"));
  ASSERT_NO_FATAL_FAILURE(
      waitFor([&] { return page->MonitorValues->valueItem(7, 4)->text() != "-"; }, "the table"));
  const double seconds = sim.secondsSinceStart();

  EXPECT_EQ(page->statistics().requests, page->statistics().good);
  for (int channel : {1, 7}) {
    for (int value = 0; value < 5; ++value) {
      const QString text = page->MonitorValues->valueItem(channel, value)->text();
      bool ok = false;
      const double shown = text.toDouble(&ok);
      ASSERT_TRUE(ok) << "channel " << channel + 1 << " value " << value << ": "
                      << text.toStdString();
      const auto [low, high] = SpanOf(channel, value, seconds);
      EXPECT_GE(shown, low) << "channel " << channel + 1 << " value " << value;
      EXPECT_LE(shown, high) << "channel " << channel + 1 << " value " << value;
    }
  }

  shoot(page);
  page->MonitorStop->click();
  EXPECT_EQ(page->MonitorStatus->text(), "stopped");
  EXPECT_FALSE(form->JobRunning());
  // The window's own commands work on the link again.
  ASSERT_NO_FATAL_FAILURE(press(form->Button23));
  EXPECT_NE(memo().find("QX"), std::string::npos) << shown();
}

INSTANTIATE_TEST_SUITE_P(Links, MonitorSimTest,
                         ::testing::ValuesIn(LinksHere(Link::Serial, Link::Tcp)));

}  // namespace
}  // namespace kv::test
