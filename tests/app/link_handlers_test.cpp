// The link handlers of the window on fake links: opening and closing the serial port, its
// automatic close, a lost device, the TCP client's statuses and errors, sending, the launcher.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/form_fixture.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

using LinkHandlersTest = FormTest;

// ---- Serial port ------------------------------------------------------------------------------

struct OpenCase {
  // The port name is typed into SPREALCOM, and the test expects it to reach
  // SerialSettings::portName unchanged, even for a path such as /dev/ttyUSB0.
  QString port;
  QString baud;
  // With -1, the text "Mark" is typed into ComboBox10, and the only such case expects parity 0.
  int parityIndex;  // -1: a typed text, nothing selected
  std::string expectedPort;
  std::int32_t expectedBaud;
  int expectedParity;
};

// GoogleTest uses this to name a case in its output. Only the expected port and baud are printed,
// so two cases that differ only in parity would print alike.
void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << c.expectedPort << ' ' << c.expectedBaud;
}

class SerialOpenTest : public FormTest, public ::testing::WithParamInterface<OpenCase> {};

// One open followed by one close. The settings are read from the single recorded open, and the
// second click must not record another one.
TEST_P(SerialOpenTest, OpensWithTheWindowsSettingsAndClosesOnTheSecondClick) {
  const OpenCase& c = GetParam();
  form->SPREALCOM->SetText(c.port);
  form->ComboBox11->SetText(c.baud);
  // A non-negative index selects a list entry. Otherwise "Mark" is typed with no entry selected,
  // and that case expects parity 0.
  if (c.parityIndex >= 0)
    form->ComboBox10->SetItemIndex(c.parityIndex);
  else
    form->ComboBox10->SetText("Mark");

  form->Button1->click();
  // This is an ASSERT so that a failed open stops the test before serial.opens.front() is read.
  // The errors are joined with '|' so all of them show in the failure text.
  ASSERT_TRUE(messages.errors().isEmpty()) << messages.errors().join('|').toStdString();
  ASSERT_EQ(serial.opens.size(), 1u);
  const SerialSettings& s = serial.opens.front();
  EXPECT_EQ(s.portName, c.expectedPort);
  EXPECT_EQ(s.baudRate, c.expectedBaud);
  EXPECT_EQ(s.parity, c.expectedParity);
  // Software flow control stays off in both directions, whatever the case sets.
  EXPECT_FALSE(s.outXonXoff);
  EXPECT_FALSE(s.inXonXoff);
  EXPECT_EQ(serial.closeCalls, 1);  // closed first in case the link still held it
  EXPECT_TRUE(serial.isOpen());
  // SerialOpen and the button caption both follow the open state.
  EXPECT_TRUE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "close");

  // The second click closes the port. The size check below shows that closing does not record a
  // new open.
  form->Button1->click();
  EXPECT_FALSE(serial.isOpen());
  EXPECT_FALSE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "open");
  EXPECT_EQ(serial.opens.size(), 1u);
}

// There are four cases: three selected parity indices, one with a baud rate missing from the list
// (14400), and one typed parity on a Unix device path.
INSTANTIATE_TEST_SUITE_P(
    Settings, SerialOpenTest,
    ::testing::Values(OpenCase{"COM4", "9600", 0, "COM4", 9600, 0},
                      OpenCase{"COM12", "57600", 2, "COM12", 57600, 2},
                      OpenCase{"COM10", "14400", 1, "COM10", 14400, 1},  // not in the list
                      OpenCase{"/dev/ttyUSB0", "1200", -1, "/dev/ttyUSB0", 1200, 0}));

// linkError is the text the fake link fails with, and shown is the text the error box must show.
struct OpenFailureCase {
  std::string linkError;
  QString shown;
};

void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << '"' << c.linkError << '"'; }

class SerialOpenFailureTest : public FormTest,
                              public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(SerialOpenFailureTest, ShowsTheErrorBoxAndLeavesThePortClosed) {
  // The fake's open fails with this text for as long as failOpenWith is set.
  serial.failOpenWith = GetParam().linkError;
  // CheckBox1 is ticked so that the test can show the RTS line is still never set when the open
  // fails.
  form->CheckBox1->setChecked(true);
  form->Button1->click();
  // Exactly one error box and no plain message are expected.
  EXPECT_EQ(messages.errors(), QStringList{GetParam().shown});
  EXPECT_TRUE(messages.messages().isEmpty());
  EXPECT_FALSE(form->SerialOpen);
  // After a failed open the caption is "Open", not the "open" that follows an operator's close.
  EXPECT_EQ(form->Button1->text(), "Open");
  EXPECT_FALSE(serial.dtr.has_value());
  EXPECT_FALSE(serial.rts.has_value());

  // Once the failure is cleared, a plain click opens the port, so a failed attempt leaves no state
  // behind.
  serial.failOpenWith.reset();
  form->Button1->click();  // the next attempt starts over
  EXPECT_TRUE(form->SerialOpen);
}

// In the first case the full stop is appended to a text that lacks one.
INSTANTIATE_TEST_SUITE_P(Errors, SerialOpenFailureTest,
                         ::testing::Values(OpenFailureCase{"Error opening serial port",
                                                           "Error opening serial port."},
                                           // a blank sorts before the full stop: none is added
                                           OpenFailureCase{"File handle is not a comm handle ",
                                                           "File handle is not a comm handle "}));

// "96OO" ends in letters O, not zeros. Because closeCalls is 1 while opens is empty, the close
// happens before the baud text is converted.
TEST_F(LinkHandlersTest, BaudRateThatIsNoIntegerEndsTheOpenWithTheConversionError) {
  form->ComboBox11->SetText("96OO");
  form->Button1->click();
  EXPECT_EQ(messages.errors(), QStringList{"'96OO' is not a valid integer value."});
  EXPECT_TRUE(serial.opens.empty());
  EXPECT_EQ(serial.closeCalls, 1);
  EXPECT_FALSE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "Open");
}

struct LineCase {
  bool comRtsBox;  // CheckBox1
  bool comDtrBox;  // CheckBox2
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "COM_RTS " << c.comRtsBox << ", COM_DTR " << c.comDtrBox;
}

class SerialLinesTest : public FormTest, public ::testing::WithParamInterface<LineCase> {};

// Each box is checked against the line its caption names, so swapping the two would fail.
TEST_P(SerialLinesTest, EachBoxSwitchesTheLineItsCaptionNames) {
  // The captions are asserted first so that the CheckBox1-to-RTS mapping holds as named.
  ASSERT_EQ(form->CheckBox1->text(), "COM_RTS");
  ASSERT_EQ(form->CheckBox2->text(), "COM_DTR");
  form->CheckBox1->setChecked(GetParam().comRtsBox);
  form->CheckBox2->setChecked(GetParam().comDtrBox);
  openSerial();
  // serial.rts is an optional. Comparing it with a bool passes only if the line was set, so a
  // cleared box must still set the line to false.
  EXPECT_EQ(serial.rts, GetParam().comRtsBox);
  EXPECT_EQ(serial.dtr, GetParam().comDtrBox);
}

// All four combinations of the two boxes are tested.
INSTANTIATE_TEST_SUITE_P(Boxes, SerialLinesTest,
                         ::testing::Values(LineCase{false, false}, LineCase{true, false},
                                           LineCase{false, true}, LineCase{true, true}));

// Timer4 closes the serial port even while the network link is selected.
TEST_F(LinkHandlersTest, AutoCloseTwoSecondsAfterTheRs485CommandWhicheverLinkIsSelected) {
  openSerial();
  selectLink(1);
  // The test starts Timer4 itself with the 2000 ms that the RS485 command uses.
  form->Timer4.setInterval(2000);
  form->Timer4.start();
  // The port is still open at 1999 ms and closed at exactly 2000 ms.
  clock.advance(1999);
  EXPECT_TRUE(serial.isOpen());
  clock.advance(1);
  EXPECT_FALSE(serial.isOpen());
  EXPECT_FALSE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "open serial");
  // The timer stops itself after firing. The next lines show that no further close happens over 10
  // s.
  EXPECT_FALSE(form->Timer4.enabled());
  const int closes = serial.closeCalls;
  clock.advance(10000);
  EXPECT_EQ(serial.closeCalls, closes);

  // The serial link is selected again before the operator reopens the port.
  selectLink(0);
  form->Button1->click();  // the operator opens it again
  EXPECT_TRUE(serial.isOpen());
  EXPECT_EQ(form->Button1->text(), "close");
}

TEST_F(LinkHandlersTest, LostDeviceShowsThePortClosedAndCanBeOpenedAgain) {
  openSerial();
  // The fake reports an error while the port is open, as if the device had gone.
  serial.lose("the device was unplugged");
  EXPECT_FALSE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "open");
  // The loss goes to a single plain message naming the port and the link's text, not to the error
  // box.
  ASSERT_EQ(messages.messages().size(), 1);
  EXPECT_TRUE(messages.messages().front().contains("COM4"));
  EXPECT_TRUE(messages.messages().front().contains("the device was unplugged"));
  EXPECT_TRUE(messages.errors().isEmpty());

  form->Button1->click();
  EXPECT_TRUE(serial.isOpen());
  EXPECT_TRUE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "close");
  // Reopening records a second open after the loss.
  EXPECT_EQ(serial.opens.size(), 2u);
}

// ---- Sending ------------------------------------------------------------------------------------

struct SendCase {
  // selector is the link index handed to selectLink. toSerial and toTcp say where the frame is
  // expected.
  int selector;
  bool serialOpen;
  bool tcpConnected;
  bool toSerial;
  bool toTcp;
};

void PrintTo(const SendCase& c, std::ostream* os) {
  *os << "selector " << c.selector << ", serial open " << c.serialOpen << ", TCP connected "
      << c.tcpConnected;
}

class LinkCheckSendTest : public FormTest, public ::testing::WithParamInterface<SendCase> {};

// The link check is recorded and its timer started whether or not any link actually carried the
// frame.
TEST_P(LinkCheckSendTest, FrameGoesToTheSelectedLinkAndTheRequestIsRecorded) {
  const SendCase& c = GetParam();
  if (c.serialOpen) openSerial();
  // TCP can only be connected while link 1 is selected, so the case's own selector is applied
  // afterwards.
  if (c.tcpConnected) {
    selectLink(1);
    connectTcp();
  }
  selectLink(c.selector);
  // Both displays are filled first, so the test can see that Edit8 is overwritten and Memo10
  // emptied.
  form->Edit8->setText("old frame");
  form->Memo10->setPlainText("old reply");

  form->Button6->click();
  const std::vector<std::string> frame{"PPPPPP#VAR#"};
  EXPECT_EQ(serial.writes, c.toSerial ? frame : std::vector<std::string>{});
  // TCP sends are checked in sentText, the text path, not the raw sentBuf.
  EXPECT_EQ(tcp.sentText, c.toTcp ? frame : std::vector<std::string>{});
  EXPECT_EQ(form->Edit8->text(), "PPPPPP#VAR#");
  EXPECT_EQ(form->Memo10->toPlainText(), "");
  // TxFrame keeps the frame even when nothing was written.
  EXPECT_EQ(form->TxFrame, "PPPPPP#VAR#");
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::LinkCheck);
  EXPECT_EQ(form->Request.TimeoutKind, Timeout::Link);
  EXPECT_TRUE(form->Timer3.enabled());
  // Timer3 runs for 3000 ms; in the MODBUS tests this is the length of the link timeout.
  EXPECT_EQ(form->Timer3.interval(), 3000);
  EXPECT_TRUE(messages.entries.empty());  // a closed link drops the frame silently
}

// Cases: serial selected and open, TCP selected and connected, serial selected but closed, and TCP
// selected but not connected while the serial port is open.
INSTANTIATE_TEST_SUITE_P(Links, LinkCheckSendTest,
                         ::testing::Values(SendCase{0, true, true, true, false},
                                           SendCase{1, true, true, false, true},
                                           SendCase{0, false, true, false, false},
                                           SendCase{1, true, false, false, false}));

TEST_F(LinkHandlersTest, SendHelperKeepsEveryByteValue) {
  openSerial();
  // The length argument is needed because the leading zero byte would otherwise end the literal.
  const std::string frame("\x00\xFF\x80#A", 5);
  form->SendFrame(frame);
  EXPECT_EQ(serial.writes, std::vector<std::string>{frame});
  // Text followed by Bytes must give back every byte, including 0x00, 0xFF and 0x80.
  EXPECT_EQ(TForm1::Bytes(TForm1::Text(frame)), frame);
  // Text gives one character per byte, so 5 bytes give a size of 5.
  EXPECT_EQ(TForm1::Text(frame).size(), 5);
}

// ---- TCP client ---------------------------------------------------------------------------------

struct StatusCase {
  // name also becomes the generated test name, so each one must be unique and a valid identifier.
  const char* name;
  // steps drives the fake client and the window; the label, activity and error list are checked
  // afterwards.
  std::function<void(FakeTcpClient&, TForm1&)> steps;
  QString label;
  bool activeAfter;
  QStringList errors;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class SocketStatusTest : public FormTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SocketStatusTest, LabelShowsTheLinksState) {
  selectLink(1);
  // The loopback address is set so that no step dials the window's default address.
  form->Edit2->setText("127.0.0.1");
  GetParam().steps(tcp, *form);
  EXPECT_EQ(form->Label146->text(), GetParam().label);
  EXPECT_EQ(tcp.active(), GetParam().activeAfter);
  EXPECT_EQ(messages.errors(), GetParam().errors);
}

// Button8 is the connect button.
void Connect(FakeTcpClient&, TForm1& form) { form.Button8->click(); }

INSTANTIATE_TEST_SUITE_P(
    Events, SocketStatusTest,
    ::testing::Values(StatusCase{"Connecting", Connect, "connecting!", true, {}},
                      StatusCase{"Connected",
                                 [](FakeTcpClient& tcp, TForm1& form) {
                                   Connect(tcp, form);
                                   tcp.acceptConnection();
                                 },
                                 "connected",
                                 true,
                                 {}},
                      StatusCase{"PeerCloses",
                                 [](FakeTcpClient& tcp, TForm1& form) {
                                   // The peer's close after a connection reads "already
                                   // disconnected", not the operator's "disconnected state".
                                   Connect(tcp, form);
                                   tcp.acceptConnection();
                                   tcp.peerDisconnect();
                                 },
                                 "already disconnected",
                                 false,
                                 {}},
                      StatusCase{"OperatorDisconnects",
                                 [](FakeTcpClient& tcp, TForm1& form) {
                                   Connect(tcp, form);
                                   tcp.acceptConnection();
                                   // Button11 is the operator's disconnect.
                                   form.Button11->click();
                                 },
                                 "disconnected state",
                                 false,
                                 {}},
                      StatusCase{"DisconnectWhileIdle",
                                 [](FakeTcpClient&, TForm1& form) { form.Button11->click(); },
                                 "disconnected state",
                                 false,
                                 {}},
                      StatusCase{"Refused",
                                 [](FakeTcpClient& tcp, TForm1& form) {
                                   Connect(tcp, form);
                                   // The fake fails with code 111, and the error box shows that
                                   // number in its text.
                                   tcp.fail(111);
                                 },
                                 "connection failed",
                                 false,
                                 {"Asynchronous socket error 111."}},
                      StatusCase{"ReconnectAfterRefusal",
                                 [](FakeTcpClient& tcp, TForm1& form) {
                                   // Connecting again after a refusal becomes active and reads
                                   // "connecting!". The earlier error stays among the recorded
                                   // errors.
                                   Connect(tcp, form);
                                   tcp.fail(111);
                                   Connect(tcp, form);
                                 },
                                 "connecting!",
                                 true,
                                 {"Asynchronous socket error 111."}},
                      StatusCase{"BrokenConnection",
                                 [](FakeTcpClient& tcp, TForm1& form) {
                                   // A failure after the connection was accepted gives the same
                                   // label as a refusal.
                                   Connect(tcp, form);
                                   tcp.acceptConnection();
                                   tcp.fail(104);
                                 },
                                 "connection failed",
                                 false,
                                 {"Asynchronous socket error 104."}}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// While a reply is taken in, network events wait; the operator's own disconnect does not.
TEST_F(LinkHandlersTest, OperatorDisconnectDuringAnIntakeReadsDisconnectedState) {
  selectLink(1);
  connectTcp();
  tcp.arrive("QV:1.0");  // the intake now waits 500 ms
  // The disconnect takes effect at once even though an intake is pending.
  form->Button11->click();
  EXPECT_EQ(form->Label146->text(), "disconnected state");
  EXPECT_FALSE(tcp.active());
  // After the intake wait is over, nothing queued overwrites the label.
  clock.advance(1000);
  EXPECT_EQ(form->Label146->text(), "disconnected state");
}

TEST_F(LinkHandlersTest, AnEarlierConnectionsLateCloseDoesNotDropANewConnection) {
  selectLink(1);
  connectTcp();
  tcp.arrive("QV:1.0");
  tcp.peerDisconnect();    // waits behind the intake
  form->Button8->click();  // the operator connects again meanwhile
  // The new attempt is active at once while the earlier close still waits.
  ASSERT_TRUE(tcp.active());
  // When the queued close is finally handled, it leaves the new connection active and its label
  // unchanged, and the reply taken in is still shown.
  clock.advance(1000);
  EXPECT_TRUE(tcp.active());
  EXPECT_EQ(form->Label146->text(), "connecting!");
  EXPECT_EQ(form->Memo10->toPlainText(), "QV:1.0");
}

TEST_F(LinkHandlersTest, ConnectUsesTheAddressAndPortOfTheWindow) {
  selectLink(1);
  form->Edit2->setText("127.0.0.1");
  form->Edit34->setText("7001");
  form->Button8->click();
  EXPECT_EQ(tcp.address(), "127.0.0.1");
  EXPECT_EQ(tcp.port(), 7001);
  // The address and port come from Edit2 and Edit34 at the time of the click.
  EXPECT_EQ(tcp.connectAttempts, 1);

  form->Button8->click();  // unchanged values while active: nothing
  EXPECT_EQ(tcp.connectAttempts, 1);
  // The repeated click produces no error either.
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(LinkHandlersTest, ChangedAddressWhileActiveIsRefused) {
  selectLink(1);
  connectTcp();
  // The address is changed while connected to 127.0.0.1.
  form->Edit2->setText("127.0.0.2");
  form->Button8->click();
  EXPECT_EQ(messages.errors(), QStringList{"Can't change value while socket is active."});
  // The refusal keeps the old address and connection, and leaves the label reading "connected".
  EXPECT_EQ(tcp.address(), "127.0.0.1");
  EXPECT_TRUE(tcp.connected());
  EXPECT_EQ(form->Label146->text(), "connected");
}

TEST_F(LinkHandlersTest, PortThatIsNoIntegerEndsConnectAfterTheAddressWasSet) {
  selectLink(1);
  form->Edit2->setText("127.0.0.1");
  // "70x0" is not an integer.
  form->Edit34->setText("70x0");
  form->Button8->click();
  EXPECT_EQ(messages.errors(), QStringList{"'70x0' is not a valid integer value."});
  // The address is already taken before the port text is converted, so it stays set after the
  // failure.
  EXPECT_EQ(tcp.address(), "127.0.0.1");
  EXPECT_FALSE(tcp.active());
  // The label keeps "***" because no connect was attempted.
  EXPECT_EQ(form->Label146->text(), "***");
}

// ---- Companion program ------------------------------------------------------------------------

TEST_F(LinkHandlersTest, GatewayParameterQueryLaunchesTheCompanionBesideTheProgram) {
  // The companion is launched while the network link is selected.
  selectLink(1);
  form->Button14->click();
  // The path is the program directory joined with "/VXLINK.EXE".
  EXPECT_EQ(launcher.opened, QStringList{QString(kProgramDir) + "/VXLINK.EXE"});
  EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
}  // namespace kv::test
