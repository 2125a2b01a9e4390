// The gateway command buttons of the "System Parameter" and "MODBUS Parameter Configuration"
// pages, pressed on the window: the bytes that reach the link, the send display, the request
// that is recorded and the time-out that follows; and every way a command stops before sending.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "app/gateway_test_helpers.h"
#include "support/form_fixture.h"
#include "support/hex_bytes.h"

namespace kv::test {
namespace {

// Which link a parameterised case runs over.
enum class Link { Serial, Tcp };

// Lets gtest print the link as a word in failure output.
void PrintTo(Link link, std::ostream* os) { *os << (link == Link::Serial ? "serial" : "TCP"); }

// One button press, what it must send and display, and what it leaves recorded.
struct FrameCase {
  const char* name;
  std::function<void(TForm1&)> setup;  // values typed or chosen before the press
  std::function<void(TForm1&)> press;
  std::string frame;                      // every byte that reaches the link
  std::optional<QString> shown;           // Edit8 afterwards; unset: the frame as text
  int pending;                            // PendingRequest's code afterwards (301 stood before)
  int timeoutKind;                        // TimeoutKind's code afterwards (2 stood before)
  std::optional<QString> timeoutMessage;  // the message 3 s later; unset: none
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Setup for cases that press with the window as it starts.
void Nothing(TForm1&) {}
// Takes a member pointer so the case table can be built before any form exists. Each call resolves
// the button on the form it is given.
std::function<void(TForm1&)> Click(QPushButton* TForm1::*button) {
  return [button](TForm1& f) { (f.*button)->click(); };
}

// The expected texts of the query and set time-outs.
const QString kQueryTimeout = "parameter query timeout!";
const QString kSetTimeout = "!";
// The request and time-out kind set before every press. Cases expecting these values show that
// their press leaves them untouched.
constexpr int kEarlierRequest = CodeOf(RequestKind::ChannelQuery);
constexpr int kEarlierTimeoutKind = CodeOf(Timeout::Query);
constexpr int kLinkTimeoutKind = CodeOf(Timeout::Link);

// clang-format off
const FrameCase kFrameCases[] = {
    // ---- System page -----------------------------------------------------------------------
    {"SystemQuery", Nothing, Click(&TForm1::Button23), "QQQ#QX#", {}, 202, 2, kQueryTimeout},
    {"WorkingModeAtStart", Nothing, Click(&TForm1::Button24), "QQS#MD:0#", {}, 200, 3, kSetTimeout},
    {"WorkingModeRtu", [](TForm1& f) { f.ComboBox7->SetItemIndex(1); }, Click(&TForm1::Button24),
     "QQS#MD:1#", {}, 200, 3, kSetTimeout},
    {"WorkingModeNoneSelected", [](TForm1& f) { f.ComboBox7->SetItemIndex(-1); },
     Click(&TForm1::Button24), "QQS#MD:/#", {}, 200, 3, kSetTimeout},
    {"SlaveAddressOneDigit", [](TForm1& f) { f.Edit14->setText("5"); }, Click(&TForm1::Button29),
     "QQS#ADR:005#", {}, 200, 3, kSetTimeout},
    {"SlaveAddressThreeDigits", [](TForm1& f) { f.Edit14->setText("255"); },
     Click(&TForm1::Button29), "QQS#ADR:255#", {}, 200, 3, kSetTimeout},
    {"SlaveAddressPastThreeDigits", [](TForm1& f) { f.Edit14->setText("1000"); },
     Click(&TForm1::Button29), "QQS#ADR::00#", {}, 200, 3, kSetTimeout},
    {"PollingInterval", [](TForm1& f) { f.Edit6->setText("50"); }, Click(&TForm1::Button27),
     "QQS#JTM:050#", {}, 200, 3, kSetTimeout},
    {"Rs485AtStart", Nothing, Click(&TForm1::Button9), "QQS#BA1:30#", {}, 200, 3, kSetTimeout},
    {"Rs485FastestEven",
     [](TForm1& f) {
       // Items 6 and 2 give the digits "62"; the starting items give "30".
       f.ComboBox8->SetItemIndex(6);
       f.ComboBox9->SetItemIndex(2);
     },
     Click(&TForm1::Button9), "QQS#BA1:62#", {}, 200, 3, kSetTimeout},
    {"ParameterInitialisation", Nothing, Click(&TForm1::Button30), "QQS#RESET#", {}, 200, 3,
     kSetTimeout},
    {"HotSpotLabel8", Nothing, [](TForm1& f) { DoubleClick(f.Label8); }, "QQS#YB:00#", QString(),
     200, 3, kSetTimeout},
    {"HotSpotLabel16", Nothing, [](TForm1& f) { DoubleClick(f.Label16); }, "QQS#YB:01#",
     QString(), 200, 3, kSetTimeout},
    {"FactoryEightDigits", [](TForm1& f) { f.PCBSN->setText("123"); }, Click(&TForm1::Button60),
     "VLTRAX#PCBSN:00000123,001#", {}, kEarlierRequest, kEarlierTimeoutKind, {}},
    {"FactoryNineDigits",
     [](TForm1& f) {
       // Nine digits are sent whole, while "123" is padded to eight digits.
       f.PCBSN->setText("123456789");
       f.JIANZHI->SetItemIndex(11);
     },
     Click(&TForm1::Button60), "VLTRAX#PCBSN:123456789,104#", {}, kEarlierRequest,
     kEarlierTimeoutKind, {}},
    {"FactoryNegativeSerial", [](TForm1& f) { f.PCBSN->setText("-42"); }, Click(&TForm1::Button60),
     "VLTRAX#PCBSN:-00000042,001#", {}, kEarlierRequest, kEarlierTimeoutKind, {}},

    // ---- Channel page ----------------------------------------------------------------------
    {"ChannelQueryAtStart", Nothing, Click(&TForm1::Button31), "QQQ#QQ0#", {}, 301, 2,
     kQueryTimeout},
    {"ChannelQueryEighth", [](TForm1& f) { f.ComboBox41->SetItemIndex(7); },
     Click(&TForm1::Button31), "QQQ#QQ7#", {}, 301, 2, kQueryTimeout},
    {"BasicSettingsAtStart", [](TForm1& f) { f.Edit1->setText("30"); }, Click(&TForm1::Button10),
     "QQS#HART0:/,/,00,3,030#", {}, 200, 3, kSetTimeout},
    {"BasicSettingsChosen",
     [](TForm1& f) {
       f.ComboBox6->SetItemIndex(1);   // "Open"
       f.ComboBox16->SetItemIndex(1);  // "first"
       // Item 2 is sent as the two digits "02".
       f.ComboBox17->SetItemIndex(2);
       f.ComboBox34->SetItemIndex(1);  // "5"
       f.Edit1->setText("30");
     },
     Click(&TForm1::Button10), "QQS#HART0:1,1,02,5,030#", {}, 200, 3, kSetTimeout},
    {"BasicSettingsTypeThirteenChannelFour",
     [](TForm1& f) {
       // Channel item 3 names the frame "HART3", and "999" fills all three digits.
       f.ComboBox41->SetItemIndex(3);
       f.ComboBox6->SetItemIndex(0);
       f.ComboBox16->SetItemIndex(0);
       f.ComboBox17->SetItemIndex(13);
       f.ComboBox34->SetItemIndex(5);  // "9"
       f.Edit1->setText("999");
     },
     Click(&TForm1::Button10), "QQS#HART3:0,0,13,9,999#", {}, 200, 3, kSetTimeout},
    {"DataFormatsAtStart", Nothing, Click(&TForm1::Button21), "QQS#DFOT0://///#", {}, 200, 3,
     kSetTimeout},
    {"DataFormatsLeftToRight",
     [](TForm1& f) {
       // Channel item 2 gives "DFOT2". The five formats appear in box order, so items 1, 2, 3, 0,
       // 1 give "12301".
       f.ComboBox41->SetItemIndex(2);
       f.FAMOUT1->SetItemIndex(1);
       f.FAMOUT3->SetItemIndex(2);
       f.FAMOUT5->SetItemIndex(3);
       f.FAMOUT7->SetItemIndex(0);
       f.FAMOUT9->SetItemIndex(1);
     },
     Click(&TForm1::Button21), "QQS#DFOT2:12301#", {}, 200, 3, kSetTimeout},
    {"CoefficientsAtStart", Nothing, Click(&TForm1::Button15),
     "QQS#XISH0:1.000,1.000,1.000,1.000#", {}, kEarlierRequest, kLinkTimeoutKind, {}},
    {"CoefficientsAsTypedNoChannel",
     [](TForm1& f) {
       // Channel item -1 gives "XISH-1", and each coefficient goes out as typed, including "" and
       // "..". The earlier request stays, but the time-out kind becomes the link kind and no
       // message follows.
       f.ComboBox41->SetItemIndex(-1);
       f.XISHU1->setText("2.5");
       f.XISHU2->setText("");
       f.XISHU3->setText("-0.01");
       f.XISHU4->setText("..");
     },
     Click(&TForm1::Button15), "QQS#XISH-1:2.5,,-0.01,..#", {}, kEarlierRequest, kLinkTimeoutKind,
     {}},
    {"ParsingFormatOneRowUsed",
     [](TForm1& f) {
       // Row 1 encodes as "1030" from command 1, address "03" and length 0. The zeroed rows each
       // give "0000".
       f.RADCOM1->SetItemIndex(1);
       f.READADR1->setText("3");
       f.READLG1->SetItemIndex(0);
       for (auto* box : {f.RADCOM3, f.RADCOM5, f.RADCOM7, f.READLG3, f.READLG5, f.READLG7})
         box->SetItemIndex(0);
       for (auto* edit : {f.READADR3, f.READADR5, f.READADR7}) edit->setText("0");
     },
     Click(&TForm1::Button12), "QQS#MDBS0:8,1030,0000,0000,0000#", {}, 200, 3, kSetTimeout},
    {"ParsingFormatNothingChosen",
     [](TForm1& f) {
       // With nothing chosen, each address is wrapped in "/". "100" is sent as ":0", like "1000"
       // gives "::00" for the slave address.
       f.ComboBox15->SetItemIndex(-1);
       f.READADR1->setText("12");
       f.READADR3->setText("34");
       f.READADR5->setText("56");
       f.READADR7->setText("100");
     },
     Click(&TForm1::Button12), "QQS#MDBS0:2,/12/,/34/,/56/,/:0/#", {}, 200, 3, kSetTimeout},
    {"CustomCommand1",
     [](TForm1& f) {
       // The frame carries raw bytes, so the display shows spaced hex with a trailing space
       // instead of Latin-1 text.
       f.ComboBox28->SetItemIndex(1);
       f.Edit4->setText("01 03 00");
     },
     Click(&TForm1::Button17), FromHex("51 51 53 23 43 41 4D 44 30 31 3A 31 3C 30 33 2C 01 03 00"),
     "51 51 53 23 43 41 4D 44 30 31 3A 31 3C 30 33 2C 01 03 00 ", 200, 3, kSetTimeout},
    {"CustomCommand2CutAtFourteenBytes",
     [](TForm1& f) {
       // Sixteen bytes are typed but only fourteen are sent.
       f.ComboBox41->SetItemIndex(5);
       f.Edit5->setText("00 FF 10 20 30 40 50 60 70 80 90 A0 B0 C0 D0 E0");
     },
     Click(&TForm1::Button18),
     FromHex("51 51 53 23 43 41 4D 44 35 32 3A 2F 3C 31 34 2C "
             "00 FF 10 20 30 40 50 60 70 80 90 A0 B0 C0"),
     "51 51 53 23 43 41 4D 44 35 32 3A 2F 3C 31 34 2C "
     "00 FF 10 20 30 40 50 60 70 80 90 A0 B0 C0 ",
     200, 3, kSetTimeout},
    {"ChannelTestAtStart", Nothing, Click(&TForm1::Button5), "QQS#MCS:1#", {}, 200, 3,
     kSetTimeout},
    {"ChannelTestEighth", [](TForm1& f) { f.ComboBox41->SetItemIndex(7); }, Click(&TForm1::Button5),
     "QQS#MCS:8#", {}, 200, 3, kSetTimeout},
    {"TransparentChannelAtStart", Nothing, Click(&TForm1::Button3), "QQS#HCS:0#", {}, 200, 3,
     kSetTimeout},
    {"TransparentChannelFifth", [](TForm1& f) { f.ComboBox30->SetItemIndex(4); },
     Click(&TForm1::Button3), "QQS#HCS:5#", {}, 200, 3, kSetTimeout},
};
// clang-format on

class CommandFrameTest : public FormTest,
                         public ::testing::WithParamInterface<std::tuple<FrameCase, Link>> {
 protected:
  // The serial port is open in both cases, so a frame on the wrong link would be seen.
  void SetUp() override {
    // The serial port is open for both links. A TCP case also switches to TCP and connects, so a
    // frame sent on the wrong link shows up in sentElsewhere.
    openSerial();
    if (std::get<1>(GetParam()) == Link::Tcp) {
      selectLink(1);
      connectTcp();
    }
    // What an earlier exchange left: a query awaiting its reply, both displays filled.
    form->Request.PendingRequest = static_cast<RequestKind>(kEarlierRequest);
    form->Request.TimeoutKind = static_cast<Timeout>(kEarlierTimeoutKind);
    form->Edit8->setText("earlier frame");
    form->Memo10->setPlainText("earlier reply");
  }
  // Returns a copy of the writes of the link under test.
  std::vector<std::string> sent() const {
    return std::get<1>(GetParam()) == Link::Serial ? serial.writes : tcp.sentText;
  }
  std::vector<std::string> sentElsewhere() const {
    return std::get<1>(GetParam()) == Link::Serial ? tcp.sentText : serial.writes;
  }
};

// Runs every FrameCase over each link: setup, press, then the checks below.
TEST_P(CommandFrameTest, SendsItsFrameShowsItAndRecordsItsRequest) {
  const FrameCase& c = std::get<0>(GetParam());
  c.setup(*form);
  c.press(*form);

  ASSERT_TRUE(messages.entries.empty()) << messages.entries.front().text.toStdString();
  EXPECT_EQ(sent(), std::vector<std::string>{c.frame});
  EXPECT_TRUE(sentElsewhere().empty());
  EXPECT_EQ(form->Edit8->text(),
            c.shown.value_or(QString::fromLatin1(c.frame.data(), c.frame.size())));
  // A press empties the earlier reply display.
  EXPECT_EQ(form->Memo10->toPlainText(), "");
  EXPECT_EQ(CodeOf(form->Request.PendingRequest), c.pending);
  EXPECT_EQ(CodeOf(form->Request.TimeoutKind), c.timeoutKind);
  if (c.timeoutMessage) {
    // A 3000 ms Timer3 runs exactly when a time-out message is expected.
    EXPECT_TRUE(form->Timer3.enabled());
    EXPECT_EQ(form->Timer3.interval(), 3000);
  } else {
    EXPECT_FALSE(form->Timer3.enabled());
  }

  // No reply: the time-out of the recorded kind, 3 s after the press, or none at all.
  clock.advance(2999);
  EXPECT_TRUE(messages.entries.empty());
  clock.advance(1);
  EXPECT_EQ(messages.messages(), c.timeoutMessage ? QStringList{*c.timeoutMessage} : QStringList{});
  clock.advance(10000);
  EXPECT_EQ(messages.entries.size(), c.timeoutMessage ? 1u : 0u);
}

// Every frame case on both links, named by case plus "_Serial" or "_Tcp".
INSTANTIATE_TEST_SUITE_P(BothPages, CommandFrameTest,
                         ::testing::Combine(::testing::ValuesIn(kFrameCases),
                                            ::testing::Values(Link::Serial, Link::Tcp)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Link::Serial ? "_Serial" : "_Tcp");
                         });

// ---- Commands that stop before sending ----------------------------------------------------------

struct StopCase {
  const char* name;
  std::function<void(TForm1&)> setup;
  std::function<void(TForm1&)> press;
  QString error;    // the standard error box; empty when a plain message is expected
  QString message;  // the plain message box
  // Whether both displays are emptied although nothing is sent.
  bool displaysEmptied;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// Presses whose input is rejected: an error box or a plain message, and no frame.
const StopCase kStopCases[] = {
    {"SlaveAddressEmpty", Nothing, Click(&TForm1::Button29), "'' is not a valid integer value.", "",
     true},
    {"SlaveAddressPast32Bits", [](TForm1& f) { f.Edit14->setText("2147483648"); },
     Click(&TForm1::Button29), "'2147483648' is not a valid integer value.", "", true},
    {"PollingIntervalNotANumber", [](TForm1& f) { f.Edit6->setText("12a"); },
     Click(&TForm1::Button27), "'12a' is not a valid integer value.", "", true},
    {"BufferClearTimeLetters", [](TForm1& f) { f.Edit1->setText("abc"); }, Click(&TForm1::Button10),
     "'abc' is not a valid integer value.", "", true},
    {"ThirdStartAddressStopsBeforeTheFourth",
     [](TForm1& f) {
       // The third address is reported and not the fourth, so checking stops at the first bad
       // field.
       f.READADR1->setText("1");
       f.READADR3->setText("3");
       f.READADR5->setText("x");
       f.READADR7->setText("y");
     },
     Click(&TForm1::Button12), "'x' is not a valid integer value.", "", true},
    {"CustomCommand1Empty", Nothing, Click(&TForm1::Button17), "", "NO SPACK", true},
    {"CustomCommand2LowerCase", [](TForm1& f) { f.Edit5->setText("0a"); }, Click(&TForm1::Button18),
     "", "Data eeore!", true},
    {"FactorySerialStopsBeforeInspector",
     [](TForm1& f) {
       // The serial is checked before the inspector, so only "12x" is reported. The factory cases
       // keep both displays.
       f.PCBSN->setText("12x");
       f.JIANZHI->SetText("abc");
     },
     Click(&TForm1::Button60), "'12x' is not a valid integer value.", "", false},
    {"FactoryInspector", [](TForm1& f) { f.JIANZHI->SetText(""); }, Click(&TForm1::Button60),
     "'' is not a valid integer value.", "", false},
};

class CommandStopTest : public FormTest, public ::testing::WithParamInterface<StopCase> {};

// Every stop case must leave the earlier request, time-out kind, sent frame and timers as they
// were.
TEST_P(CommandStopTest, ShowsWhyAndSendsAndRecordsNothing) {
  const StopCase& c = GetParam();
  openSerial();
  form->Request.PendingRequest = static_cast<RequestKind>(kEarlierRequest);
  form->Request.TimeoutKind = static_cast<Timeout>(kEarlierTimeoutKind);
  // TxFrame is set as well, to show a rejected press does not replace the last sent frame.
  form->TxFrame = "earlier frame";
  form->Edit8->setText("earlier frame");
  form->Memo10->setPlainText("earlier reply");
  c.setup(*form);

  c.press(*form);

  EXPECT_EQ(messages.errors(), c.error.isEmpty() ? QStringList{} : QStringList{c.error});
  EXPECT_EQ(messages.messages(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
  EXPECT_TRUE(serial.writes.empty());
  EXPECT_EQ(CodeOf(form->Request.PendingRequest), kEarlierRequest);
  EXPECT_EQ(CodeOf(form->Request.TimeoutKind), kEarlierTimeoutKind);
  EXPECT_EQ(form->TxFrame, "earlier frame");
  // Neither timer starts when nothing is sent.
  EXPECT_FALSE(form->Timer3.enabled());
  EXPECT_FALSE(form->Timer4.enabled());
  EXPECT_EQ(form->Edit8->text(), c.displaysEmptied ? "" : "earlier frame");
  EXPECT_EQ(form->Memo10->toPlainText(), c.displaysEmptied ? "" : "earlier reply");
}

INSTANTIATE_TEST_SUITE_P(BothPages, CommandStopTest, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::test
