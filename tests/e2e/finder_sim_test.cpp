// "Find gateway" against the simulator's pseudo-terminal, its gateway set to 19200 odd: the
// window finds it, takes the port, rate and parity into its serial controls, opens the port and
// talks to the gateway there. With KV_SHOTS_DIR set, the window is grabbed on the page.
#include <gtest/gtest.h>

#include <QDir>

#include "app/commissioning/commissioning_page.h"
#include "app/commissioning/gateway_finder.h"
#include "e2e/sim_window_fixture.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

class FinderSimTest : public SimWindowTest {};

TEST_F(FinderSimTest, FindsTheGatewayAndTheWindowTalksToItThere) {
  ASSERT_NO_FATAL_FAILURE(startSimulator({"--rs485-baud", "19200", "--rs485-parity", "odd"}));
  form->show();
  form->PageControl1->setCurrentWidget(form->Commissioning);
  FinderPanel* panel = form->Commissioning->Finder;
  panel->FindPorts->setText(ptyLink);
  panel->FindGateway->click();
  ASSERT_TRUE(WaitUntil([&] { return !form->Finder->running(); }, 60000))
      << panel->FindProgress->text().toStdString();
  const QString outcome = panel->FindOutcome->text();
  EXPECT_TRUE(outcome.startsWith(ptyLink + ": found at 19200 odd, version "))
      << outcome.toStdString();
  EXPECT_TRUE(outcome.contains("confirmed by the gateway's settings")) << outcome.toStdString();
  EXPECT_EQ(form->SPREALCOM->Text(), ptyLink);
  EXPECT_EQ(form->ComboBox11->Text(), "19200");
  EXPECT_EQ(form->ComboBox10->ItemIndex(), 1);
  ASSERT_TRUE(form->SerialOpen);
  const QString shots = qEnvironmentVariable("KV_SHOTS_DIR");
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    form->grab().save(QDir(shots).filePath("find-gateway.png"));
  }
  ASSERT_NO_FATAL_FAILURE(press(form->Button23));
  EXPECT_NE(memo().find("BA1:41"), std::string::npos) << shown();
}

}  // namespace
}  // namespace kv::test
