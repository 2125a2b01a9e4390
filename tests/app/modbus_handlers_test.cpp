// The MODBUS test and the IEEE 754 calculator through the window, on fake links.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codec/hex_display.h"
#include "hart_modbus_fixture.h"
#include "support/hex_bytes.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

// Link indices handed to selectLink.
constexpr int kSerial = 0;
constexpr int kNetwork = 1;

// The three MODBUS fields as typed text, so that bad input can be tested too.
struct Fields {
  const char* slave;  // Edit18
  const char* start;  // Edit19
  const char* count;  // Edit20
};

class ModbusTestTest : public HandlerTest {
 protected:
  void setFields(const Fields& f) {
    form->Edit18->setText(f.slave);
    form->Edit19->setText(f.start);
    form->Edit20->setText(f.count);
  }
  // Both displays are filled with "old" so the test can tell which path empties them.
  void presetDisplays() {
    form->Edit8->setText("old");
    form->Memo10->setPlainText("old");
  }
  // Checks the request record that the test button leaves: the kind, the link timeout and the 3000
  // ms Timer3.
  void expectRecorded() const {
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::ModbusTest);
    EXPECT_EQ(form->Request.TimeoutKind, Timeout::Link);
    EXPECT_TRUE(form->Timer3.enabled());
    EXPECT_EQ(form->Timer3.interval(), 3000);
  }
};

// In these frames slave 300 keeps 300 mod 256 = 44 = 0x2C, start -1 keeps 0xFF, and the byte
// before each start and count value is 00 in every case.
TEST_F(ModbusTestTest, SerialLinkSendsRtuRequestWithCrc) {
  openSerial();
  struct Case {
    Fields fields;
    std::string frame;
  } const cases[] = {
      {{"001", "00", "10"}, "01 03 00 00 00 0A C5 CD"},  // the window's defaults
      {{"1", "256", "10"}, "01 03 00 00 00 0A C5 CD"},   // only the low 8 bits travel
      {{"300", "-1", "1"}, WithModbusCrc("2C 03 00 FF 00 01")},
      {{"247", "+16", "125"}, WithModbusCrc("F7 03 00 10 00 7D")},
  };
  // The window's defaults must equal the first case's fields, so that case covers an untouched
  // window.
  ASSERT_EQ(form->Edit18->text(), "001");
  ASSERT_EQ(form->Edit19->text(), "00");
  ASSERT_EQ(form->Edit20->text(), "10");
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    setFields(c.fields);
    presetDisplays();

    form->Button4->click();

    // Each click writes exactly one frame.
    ASSERT_EQ(serial.writes.size(), ++sent);
    EXPECT_EQ(serial.writes.back(), FromHex(c.frame));
    // Edit8 shows the sent frame in the DisplayHex form.
    EXPECT_EQ(form->Edit8->text().toStdString(), DisplayHex(c.frame));
    EXPECT_TRUE(form->Memo10->toPlainText().isEmpty());
    expectRecorded();
  }
  // Nothing goes to TCP, either as a buffer or as text.
  EXPECT_TRUE(tcp.sentBuf.empty());
  EXPECT_TRUE(tcp.sentText.empty());
}

// On the network the same fields produce a MODBUS TCP frame; start 256 and count 300 again keep
// only their low bytes, 00 and 2C.
TEST_F(ModbusTestTest, NetworkLinkSendsTcpRequestAsRawBuffer) {
  selectLink(kNetwork);
  connectTcp();
  struct Case {
    Fields fields;
    std::string frame;
  } const cases[] = {
      {{"001", "00", "10"}, "00 01 00 00 00 06 01 03 00 00 00 0A"},
      {{"001", "00", "10"}, "00 01 00 00 00 06 01 03 00 00 00 0A"},  // transaction 1 again
      {{"247", "256", "300"}, "00 01 00 00 00 06 F7 03 00 00 00 2C"},
  };
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    setFields(c.fields);
    presetDisplays();

    form->Button4->click();

    // The frame goes out through sentBuf, the raw path.
    ASSERT_EQ(tcp.sentBuf.size(), ++sent);
    EXPECT_EQ(tcp.sentBuf.back(), FromHex(c.frame));
    EXPECT_EQ(form->Edit8->text().toStdString(), DisplayHex(c.frame));
    EXPECT_EQ(form->Memo10->toPlainText(), "old") << "the network path does not empty it";
    expectRecorded();
  }
  EXPECT_TRUE(tcp.sentText.empty());
}

// Both links are up, so only the field check can stop the send.
TEST_F(ModbusTestTest, FieldThatIsNotAnIntegerStopsBeforeSending) {
  openSerial();
  connectTcp();
  struct Case {
    int link;
    Fields fields;
    const char* error;
  } const cases[] = {
      {kSerial, {"001", "00", ""}, "'' is not a valid integer value."},
      {kSerial, {"1.0", "00", "10"}, "'1.0' is not a valid integer value."},
      {kNetwork, {"001", "00", ""}, "'' is not a valid integer value."},
      {kNetwork, {"001", "0x10", "10"}, "'0x10' is not a valid integer value."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    selectLink(c.link);
    setFields(c.fields);
    presetDisplays();
    // Messages are cleared for each case so exactly one error can be expected.
    messages.clear();

    form->Button4->click();

    EXPECT_EQ(messages.errors(), QStringList{c.error});
    EXPECT_TRUE(serial.writes.empty());
    EXPECT_TRUE(tcp.sentBuf.empty());
    // A refused field records no request and starts no timer.
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
    EXPECT_FALSE(form->Timer3.enabled());
    // The serial path has emptied the displays before it read the fields.
    const QString displays = c.link == kSerial ? QString() : QString("old");
    EXPECT_EQ(form->Edit8->text(), displays);
    EXPECT_EQ(form->Memo10->toPlainText(), displays);
  }
}

// The reply and the exception frame are built with valid CRCs.
TEST_F(ModbusTestTest, ReplyIsShownAsHexAndStaysPending) {
  const std::string reply = FromHex(WithModbusCrc("01 03 04 12 34 AB CD"));
  const std::string exception = FromHex(WithModbusCrc("01 83 02"));
  openSerial();
  connectTcp();
  struct Case {
    int link;
    std::function<void(const std::string&)> deliver;
    // intakeWait is how long each link gathers a reply before showing it: 300 ms on serial and 500
    // ms on the network.
    kv::Millis intakeWait;
  } const cases[] = {
      {kSerial, [this](const std::string& chunk) { serial.deliver(chunk); }, 300},
      {kNetwork, [this](const std::string& chunk) { tcp.arrive(chunk); }, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link == kSerial ? "serial" : "network");
    selectLink(c.link);
    messages.clear();
    form->Button4->click();

    c.deliver(reply);
    clock.advance(c.intakeWait);
    EXPECT_EQ(form->Memo10->toPlainText().toStdString(), BytesToHexText(reply));
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::ModbusTest);
    // The reply stops Timer3 but leaves the request pending.
    EXPECT_FALSE(form->Timer3.enabled());

    // Nothing checks the reply; a later chunk is shown the same way.
    c.deliver(exception);
    clock.advance(c.intakeWait);
    EXPECT_EQ(form->Memo10->toPlainText().toStdString(), BytesToHexText(exception));
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::ModbusTest);

    // With Timer3 stopped, no timeout message follows even after 5 s.
    clock.advance(5000);
    EXPECT_TRUE(messages.entries.empty());
  }
}

TEST_F(ModbusTestTest, NoReplyGivesTheLinkTimeoutAfterThreeSeconds) {
  openSerial();
  form->Button4->click();
  // Nothing is shown at 2999 ms; the timeout comes at exactly 3000 ms as a plain message, not as
  // an error.
  clock.advance(2999);
  EXPECT_TRUE(messages.entries.empty());
  clock.advance(1);
  EXPECT_EQ(messages.messages(),
            QStringList{"Connection timeout, please contact Veltrax Electronics0419-55501627!"});
}

// ---- Calculator -------------------------------------------------------------------------------

class CalculatorTest : public HandlerTest {};

// The two-byte "41 20" gives the same 10 as the full four bytes; infinity and NaN are shown in
// capitals.
TEST_F(CalculatorTest, ShowsTheSingleValueOfFourBytes) {
  struct Case {
    const char* typed;
    const char* shown;
  } const cases[] = {
      {"41 20 00 00", "10"},         {"3F 8C CC CD", "1.10000002"}, {"41 20", "10"},
      {"FF 80 00 00", "-INF"},       {"7F A0 00 00", "NAN"},  // a signalling NaN
      {"00 00 00 01", "1.40129846"},                          // the exponent is lost in the cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    form->Edit7->setText(c.typed);
    form->Button13->click();
    EXPECT_EQ(form->Edit22->text(), c.shown);
  }
  // The calculator sends nothing, records no request and shows no message.
  EXPECT_TRUE(messages.entries.empty());
  EXPECT_TRUE(serial.writes.empty());
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
}

// Text without blanks gets its own message. Empty text, lower-case hex and a trailing blank all
// get the illegal-characters message.
TEST_F(CalculatorTest, RefusedTextKeepsTheShownValue) {
  struct Case {
    const char* typed;
    const char* message;
  } const cases[] = {
      {"41200000", "input data without spaces"},
      {"", "there are illegal characters, please re-enter!"},
      {"3f 80 00 00", "there are illegal characters, please re-enter!"},
      {"41 20 00 00 ", "there are illegal characters, please re-enter!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.clear();
    // "kept" is preset so the test can show that a refusal leaves the shown value untouched.
    form->Edit22->setText("kept");
    form->Edit7->setText(c.typed);
    form->Button13->click();
    EXPECT_EQ(messages.messages(), QStringList{c.message});
    EXPECT_EQ(form->Edit22->text(), "kept");
  }
}

TEST_F(CalculatorTest, UsesTheLocaleDecimalSeparator) {
  // A fresh window is built with a comma as the decimal separator.
  newWindow(',');
  form->Edit7->setText("3F 8C CC CD");
  form->Button13->click();
  EXPECT_EQ(form->Edit22->text(), "1,10000002");
}

}  // namespace
}  // namespace kv::test
