// "Find gateway" on the "Commissioning" page, on a fake serial link and the manual clock: a
// gateway that answers only at 19200 odd on one port is found past a port the account may not
// open and a garbled answer at the wrong parity; the window's serial controls then hold the
// port, rate and parity and the port is open. Cancel and an operator command stop a search.
#include <gtest/gtest.h>

#include "app/commissioning/commissioning_page.h"
#include "app/commissioning/gateway_finder.h"
#include "gateway/system_frames.h"
#include "link/serial_permission.h"
#include "support/form_fixture.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

const std::string kGatewayPort = "/dev/ttyGW";

class FinderTest : public FormTest {
 protected:
  FinderPanel* panel() { return form->Commissioning->Finder; }
  // Answers the window's writes as a gateway at 19200 odd on kGatewayPort would: garbled at
  // 19200 and another parity, silent otherwise.
  bool serveUntil(const std::function<bool()>& done, Millis limit = 120000) {
    for (Millis t = 0; t <= limit; t += 10) {
      while (answered < serial.writes.size()) {
        const std::string frame = serial.writes[answered++];
        const SerialSettings& line = serial.opens.back();
        if (line.portName != kGatewayPort || line.baudRate != 19200) continue;
        if (line.parity != 1) {
          serial.deliver("\xE3\x1C\x8F");
        } else if (frame == gw::LinkCheckFrame()) {
          serial.deliver("QV:V1.0#PCBSN:00000001,001#");
        } else if (frame == gw::SystemQueryFrame()) {
          serial.deliver("QX#BA1:41#MD:1#ADR:001#JTM:050#");
        }
      }
      if (done()) return true;
      clock.advance(10);
    }
    return false;
  }
  bool searching() const { return form->Finder->running(); }
  QString outcome() { return panel()->FindOutcome->text(); }

  std::size_t answered = 0;
};

TEST_F(FinderTest, FindsTheGatewayAndLeavesTheWindowConnectedToIt) {
  panel()->FindPorts->setText(QString::fromStdString("/dev/ttyDENIED " + kGatewayPort));
  serial.failOpenWith = "Error opening serial port";
  serial.failOpenDenied = true;
  serial.failOpenPort = "/dev/ttyDENIED";
  panel()->FindGateway->click();
  EXPECT_TRUE(searching());
  ASSERT_TRUE(serveUntil([&] { return panel()->FindProgress->text().contains("19200 none"); }));
  EXPECT_EQ(panel()->FindProgress->text(), "/dev/ttyGW at 19200 none, 23 of 42");
  ASSERT_TRUE(serveUntil([&] { return !searching(); }));

  EXPECT_TRUE(outcome().startsWith(
      "/dev/ttyGW: found at 19200 odd, version V1.0, confirmed by the gateway's settings "
      "(2 garbled answers at other settings)"))
      << outcome().toStdString();
  // The permission advice is the platform's own: a group on Linux, another program on Windows.
  const std::string denied =
      "/dev/ttyDENIED: not opened: cannot open serial port /dev/ttyDENIED: " +
      PermissionDeniedAdvice("/dev/ttyDENIED");
  EXPECT_TRUE(outcome().contains(QString::fromStdString(denied))) << outcome().toStdString();
  EXPECT_EQ(panel()->FindOutcome->toolTip(),
            "/dev/ttyGW: something answered at 19200 none, garbled\n"
            "/dev/ttyGW: something answered at 19200 even, garbled");
  EXPECT_EQ(form->SPREALCOM->Text(), "/dev/ttyGW");
  EXPECT_EQ(form->ComboBox11->Text(), "19200");
  EXPECT_EQ(form->ComboBox10->ItemIndex(), 1);
  EXPECT_TRUE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "close");
  EXPECT_EQ(serial.opens.back().portName, kGatewayPort);
  EXPECT_EQ(serial.opens.back().baudRate, 19200);
  EXPECT_EQ(serial.opens.back().parity, 1);
  EXPECT_FALSE(form->JobRunning());
}

// Cancel, and any command on the original pages, end the search; the port is left closed.
TEST_F(FinderTest, CancelOrAnOperatorCommandStopsTheSearch) {
  const struct {
    const char* what;
    std::function<void(TForm1&)> stop;
    const char* words;
  } cases[] = {
      {"cancel", [](TForm1& f) { f.Commissioning->Finder->FindCancel->click(); },
       "/dev/ttyX: cancelled"},
      {"link check", [](TForm1& f) { f.Button6Click(); },
       "/dev/ttyX: stopped by a command on another page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    panel()->FindPorts->setText("/dev/ttyX");
    panel()->FindGateway->click();
    ASSERT_TRUE(serveUntil([&] { return serial.opens.size() >= 3; }));
    c.stop(*form);
    EXPECT_FALSE(searching());
    EXPECT_EQ(outcome(), c.words);
    EXPECT_FALSE(form->SerialOpen);
    EXPECT_TRUE(panel()->FindGateway->isEnabled());
    serial.opens.clear();
  }
}

TEST_F(FinderTest, NothingAnsweringIsSaidInRed) {
  panel()->FindPorts->setText("/dev/ttyA");
  panel()->FindGateway->click();
  ASSERT_TRUE(serveUntil([&] { return !searching(); }));
  EXPECT_EQ(outcome(), "/dev/ttyA: nothing answered at any rate and parity");
  EXPECT_GT(panel()->FindOutcome->palette().color(QPalette::WindowText).red(), 0x80);
  EXPECT_EQ(serial.opens.size(), 21u);
}

}  // namespace
}  // namespace kv::test
