// The gateway pages as the operator uses them: choosing a channel, the second channel selector,
// the slave-address mirror, the RS485 command's port close, shared time-outs, replies that come
// late or to commands without a request of their own, the coefficient key filter and the
// custom-meter group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gateway_test_helpers.h"
#include "support/form_fixture.h"

namespace kv::test {
namespace {

// The extra 50 ms past the 600 ms that intake and decoder need together leaves both timers fired
// before a test looks at the window.
constexpr Millis kReplyToDecode = 650;  // 300 ms intake wait, then the 300 ms decoder tick

// Runs on FormTest's form, fake serial port, TCP link, virtual clock and message log, so every
// time-out here is driven by clock.advance rather than real time.
class GatewayWindowTest : public FormTest {
 protected:
  // Puts a value into every field that the channel switch empties, and into those it keeps.
  void fillChannelAndSystemFields() {
    // Selections are set with SetItemIndex and no OnChange is called, unlike Choose, so preparing
    // the fields does not itself start a handler.
    form->ComboBox6->SetItemIndex(1);
    form->ComboBox16->SetItemIndex(0);
    form->ComboBox17->SetItemIndex(0);
    form->ComboBox34->SetItemIndex(2);
    form->Edit1->setText("30");
    for (VclComboBox* box :
         {form->FAMOUT1, form->FAMOUT3, form->FAMOUT5, form->FAMOUT7, form->FAMOUT9})
      box->SetItemIndex(1);
    // The group is shown so a reset that hides it appears as a change.
    form->GroupBox13->show();
    form->Edit4->setText("01 03 00");
    form->Edit5->setText("02");
    for (VclComboBox* box :
         {form->RADCOM1, form->RADCOM3, form->RADCOM5, form->RADCOM7, form->READLG1, form->READLG3,
          form->READLG5, form->READLG7, form->ComboBox28, form->ComboBox29})
      box->SetItemIndex(1);
    for (QLineEdit* edit : {form->READADR1, form->READADR3, form->READADR5, form->READADR7})
      edit->setText("12");
    form->ComboBox15->SetItemIndex(2);
    form->XISHU1->setText("2.5");
    form->ComboBox7->SetItemIndex(1);
    form->ComboBox8->SetItemIndex(4);
    form->ComboBox9->SetItemIndex(2);
    // Edit14 is mirrored into Edit18, which the first test checks as "17" before switching, to
    // prove the switch empties the mirror too.
    form->Edit14->setText("17");
    form->Edit6->setText("50");
    // Old text in both places lets a test see a query replace the shown frame and empty the reply
    // display.
    form->Edit8->setText("earlier frame");
    form->Memo10->setPlainText("earlier reply");
  }
  // Delivers the chunk and moves the clock past intake and decoding, so the reply has been handled
  // when the call returns.
  void reply(const std::string& chunk) {
    serial.deliver(chunk);
    clock.advance(kReplyToDecode);
  }
};

// ---- Choosing a channel -----------------------------------------------------------------------

TEST_F(GatewayWindowTest, ChannelSwitchOnOpenSerialPortResetsThePagesAndQueriesOverSerial) {
  // The port must be open for the switch to reset anything; the next test shows a closed port
  // leaves all but the selection alone.
  openSerial();
  selectLink(1);  // "IP Ethernet": the query still goes to the serial port
  connectTcp();
  fillChannelAndSystemFields();
  ASSERT_EQ(form->Edit18->text(), "17");

  // Choose sets entry 2 and then calls ComboBox41's change handler itself, just as the operator's
  // pick would.
  Choose(form->ComboBox41, 2);

  EXPECT_TRUE(messages.entries.empty());
  const std::vector<QLabel*> labels{form->Label19, form->Label24, form->Label27, form->Label28,
                                    form->Label29};
  // Entry 2 gives labels 40021 to 40029 in steps of two; entry 4 gives 40041 to 40049 in the
  // second-selector test.
  const QStringList expectedLabels{"40021", "40023", "40025", "40027", "40029"};
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i]->text(), expectedLabels[i]);
  // Edit19 and Edit20 are not filled beforehand, so these fixed values come from the switch
  // itself.
  EXPECT_EQ(form->Edit19->text(), "20");
  EXPECT_EQ(form->Edit20->text(), "10");
  // Every list that the fill gave a selection loses it, including the system lists ComboBox7 to
  // ComboBox9.
  for (VclComboBox* box :
       {form->ComboBox6, form->ComboBox16, form->ComboBox17, form->ComboBox34, form->FAMOUT1,
        form->FAMOUT3,   form->FAMOUT5,    form->FAMOUT7,    form->FAMOUT9,    form->RADCOM1,
        form->RADCOM3,   form->RADCOM5,    form->RADCOM7,    form->READLG1,    form->READLG3,
        form->READLG5,   form->READLG7,    form->ComboBox28, form->ComboBox29, form->ComboBox7,
        form->ComboBox8, form->ComboBox9})
    EXPECT_EQ(box->ItemIndex(), -1) << box->objectName().toStdString();
  for (QLineEdit* edit : {form->Edit1, form->Edit4, form->Edit5, form->READADR1, form->READADR3,
                          form->READADR5, form->READADR7, form->Edit14, form->Edit18, form->Edit6})
    EXPECT_EQ(edit->text(), "") << edit->objectName().toStdString();
  EXPECT_TRUE(form->GroupBox13->isHidden());
  // Not part of the reset.
  EXPECT_EQ(form->XISHU1->text(), "2.5");
  EXPECT_EQ(form->ComboBox15->ItemIndex(), 2);

  // The query text sent is echoed into Edit8, and the reply display is emptied for the answer to
  // come.
  EXPECT_EQ(form->Edit8->text(), "QQQ#QQ2#");
  EXPECT_EQ(form->Memo10->toPlainText(), "");
  // One write, on serial, although the TCP link is selected and connected.
  EXPECT_EQ(serial.writes, std::vector<std::string>{"QQQ#QQ2#"});
  EXPECT_TRUE(tcp.sentText.empty());
  // The query is recorded with the Query time-out kind, and Timer3 runs with a 3000 ms interval.
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::ChannelQuery);
  EXPECT_EQ(form->Request.TimeoutKind, Timeout::Query);
  EXPECT_TRUE(form->Timer3.enabled());
  EXPECT_EQ(form->Timer3.interval(), 3000);
}

TEST_F(GatewayWindowTest, ChannelSwitchWithSerialPortClosedOnlyChangesTheSelection) {
  selectLink(1);
  connectTcp();
  fillChannelAndSystemFields();
  const auto before = ControlStates(*form);

  Choose(form->ComboBox41, 2);

  // Comparing whole snapshots proves that no other control changed; any extra name would show in
  // the list.
  EXPECT_EQ(ChangedControls(before, ControlStates(*form)), QStringList{"ComboBox41"});
  // Entry texts are one higher than their index: index 2 reads "3", index 4 reads "5".
  EXPECT_EQ(form->ComboBox41->Text(), "3");
  EXPECT_TRUE(serial.writes.empty());
  EXPECT_TRUE(tcp.sentText.empty());
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
  EXPECT_FALSE(form->Timer3.enabled());
  EXPECT_TRUE(messages.entries.empty());
}

// The serial port is open, yet this selector sends nothing and clears nothing; it only mirrors the
// channel and relabels.
TEST_F(GatewayWindowTest, SecondSelectorCopiesTheChannelAndSetsOnlyTheLabels) {
  openSerial();
  fillChannelAndSystemFields();
  const auto before = ControlStates(*form);

  Choose(form->ComboBox30, 4);

  EXPECT_EQ(ChangedControls(before, ControlStates(*form)),
            (QStringList{"ComboBox30", "ComboBox41", "Label19", "Label24", "Label27", "Label28",
                         "Label29"}));
  EXPECT_EQ(form->ComboBox41->ItemIndex(), 4);
  EXPECT_EQ(form->ComboBox41->Text(), "5");
  EXPECT_EQ(form->Label19->text(), "40041");
  EXPECT_EQ(form->Label29->text(), "40049");
  EXPECT_TRUE(serial.writes.empty());
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);

  // A typed channel that is no entry: ComboBox41 loses its selection, the labels stay.
  const auto labelled = ControlStates(*form);
  // SetText alone reaches the handler here, since ComboBox41 follows; "9" matches no entry, so
  // ComboBox41 ends at index -1 while the labels keep the last channel's numbers.
  form->ComboBox30->SetText("9");
  EXPECT_EQ(ChangedControls(labelled, ControlStates(*form)),
            (QStringList{"ComboBox30", "ComboBox41"}));
  EXPECT_EQ(form->ComboBox41->ItemIndex(), -1);
  EXPECT_EQ(form->Label19->text(), "40041");
  EXPECT_TRUE(serial.writes.empty());
  EXPECT_TRUE(messages.entries.empty());
}

// ---- Slave-address mirror ---------------------------------------------------------------------

TEST_F(GatewayWindowTest, TypedSlaveAddressIsMirroredKeyByKeyAndEmptiedByAChannelSwitch) {
  form->Edit14->setFocus();
  // Type sends each key straight to Edit14; after every key the whole text is copied, so a
  // backspace shortens Edit18 as well.
  Type(form->Edit14, "1");
  EXPECT_EQ(form->Edit18->text(), "1");
  Type(form->Edit14, "2");
  EXPECT_EQ(form->Edit18->text(), "12");
  Type(form->Edit14, "\b");
  EXPECT_EQ(form->Edit18->text(), "1");

  openSerial();
  // The reset needs an open port, so the port is opened before the switch.
  Choose(form->ComboBox41, 1);
  EXPECT_EQ(form->Edit14->text(), "");
  EXPECT_EQ(form->Edit18->text(), "");
}

// ---- RS485 command closes the serial port ----------------------------------------------------

class Rs485CloseTest : public GatewayWindowTest, public ::testing::WithParamInterface<int> {};

// The parameter picks the link: 0 serial, 1 TCP, which must be connected before its commands go
// out.
TEST_P(Rs485CloseTest, ClosesTheSerialPortTwoSecondsAfterTheFirstCommand) {
  openSerial();
  selectLink(GetParam());
  if (GetParam() == 1) connectTcp();

  form->Button9->click();
  // Advances by 1000 ms, then 999 ms, so the port must still be open at 1999 ms after the first
  // click.
  clock.advance(1000);
  form->Button9->click();  // within the 2 s: the close is not postponed
  clock.advance(999);
  EXPECT_TRUE(form->SerialOpen);
  EXPECT_TRUE(serial.isOpen());
  // Button1 reads "close" while the port is open and "open serial" once it is closed.
  EXPECT_EQ(form->Button1->text(), "close");

  clock.advance(1);
  EXPECT_FALSE(form->SerialOpen);
  EXPECT_FALSE(serial.isOpen());
  EXPECT_EQ(form->Button1->text(), "open serial");
  // Timer4 stops after closing, so the close happens once.
  EXPECT_FALSE(form->Timer4.enabled());
}

// The name generator gives the instances the suffixes Serial and Tcp.
INSTANTIATE_TEST_SUITE_P(EitherLink, Rs485CloseTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Serial" : "Tcp"; });

// ---- Time-outs and replies ---------------------------------------------------------------------

TEST_F(GatewayWindowTest, TwoSystemQueriesWithinThreeSecondsGiveOneTimeOutAfterTheFirst) {
  openSerial();
  form->Button23->click();
  clock.advance(2000);
  // The second query, 2000 ms after the first, does not restart the 3000 ms time-out, which fires
  // at 3000 ms counted from the first click.
  form->Button23->click();
  clock.advance(999);
  EXPECT_TRUE(messages.entries.empty());
  clock.advance(1);
  EXPECT_EQ(messages.messages(), QStringList{"parameter query timeout!"});
  // Another 5000 ms brings no second message, so the two queries share one time-out.
  clock.advance(5000);
  EXPECT_EQ(messages.entries.size(), 1u);
  EXPECT_EQ(serial.writes, (std::vector<std::string>{"QQQ#QX#", "QQQ#QX#"}));
}

TEST_F(GatewayWindowTest, LateSystemReplyIsDecodedAgainWhileTheQueryStaysPending) {
  openSerial();
  form->Button23->click();
  // Decoding this chunk sets ComboBox8 to 3 and ComboBox9 to 1 but leaves the query pending, so a
  // later chunk is decoded too.
  reply("QX BA1:31#");
  EXPECT_EQ(form->ComboBox8->ItemIndex(), 3);
  EXPECT_EQ(form->ComboBox9->ItemIndex(), 1);
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::SystemQuery);

  reply("QX MD:1 ADR:007#");
  EXPECT_EQ(form->ComboBox7->ItemIndex(), 1);
  EXPECT_EQ(form->Edit14->text(), "007");
  EXPECT_EQ(form->Edit18->text(), "007");
  EXPECT_EQ(form->ComboBox8->ItemIndex(), 3);  // not in the second chunk: kept
  // The display holds only the latest chunk; the first chunk's text is replaced, not appended to.
  EXPECT_EQ(form->Memo10->toPlainText(), "QX MD:1 ADR:007#");
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::SystemQuery);
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(GatewayWindowTest, LateChannelReplyIsDecodedAgainWhileTheQueryStaysPending) {
  openSerial();
  form->Button31->click();
  reply("QQ HART0:1,0,03,5,010#");
  EXPECT_EQ(form->ComboBox17->ItemIndex(), 3);
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::ChannelQuery);

  // The digits after the colon go one each to FAMOUT1, 3, 5, 7 and 9 as indexes 0, 1, 2, 3, 0;
  // ComboBox17, from the first chunk, is kept.
  reply("QQ DFO0:01230#");
  EXPECT_EQ(form->FAMOUT1->ItemIndex(), 0);
  EXPECT_EQ(form->FAMOUT3->ItemIndex(), 1);
  EXPECT_EQ(form->FAMOUT5->ItemIndex(), 2);
  EXPECT_EQ(form->FAMOUT7->ItemIndex(), 3);
  EXPECT_EQ(form->FAMOUT9->ItemIndex(), 0);
  EXPECT_EQ(form->ComboBox17->ItemIndex(), 3);
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::ChannelQuery);
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(GatewayWindowTest, CoefficientAnswerWhileAChannelQueryIsPendingIsReadAsChannelData) {
  openSerial();
  form->Button31->click();
  // Button15 sends while the channel query is still pending.
  form->Button15->click();
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::ChannelQuery);
  // The coefficient command switches the time-out kind to Link but leaves the pending request as
  // ChannelQuery.
  EXPECT_EQ(form->Request.TimeoutKind, Timeout::Link);
  // The sent frame carries the four coefficient fields as they stand, each "1.000".
  EXPECT_EQ(serial.writes.back(), "QQS#XISH0:1.000,1.000,1.000,1.000#");

  // The reply is split at commas and each part is copied as text, so "3 4 5" lands unchanged in
  // XISHU4.
  reply("QQ XISH0:2.500,0.125,-1.00,3 4 5#");

  EXPECT_EQ(form->XISHU1->text(), "2.500");
  EXPECT_EQ(form->XISHU2->text(), "0.125");
  EXPECT_EQ(form->XISHU3->text(), "-1.00");
  EXPECT_EQ(form->XISHU4->text(), "3 4 5");
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::ChannelQuery);
  clock.advance(10000);
  EXPECT_TRUE(messages.entries.empty());  // the intake stopped the query's time-out
}

// ---- Coefficient key filter ---------------------------------------------------------------------

struct KeyCase {
  // Text in the field before the key, the key code, and whether the filter lets it through.
  const char* before;
  char16_t key;
  bool accepted;
};

// Each filter is called directly with the key by reference; a refused key comes back as a null
// QChar.
TEST_F(GatewayWindowTest, CoefficientFilterTakesDigitsPointMinusAndBackspaceUpToFiveCharacters) {
  const KeyCase cases[] = {
      {"", u'0', true},   {"", u'9', true},     {"", u'.', true},        {"", u'-', true},
      {"", u'a', false},  {"", u'+', false},    {"", u' ', false},       {"", u',', false},
      {"", u'e', false},  {"1.00", u'2', true}, {"1.000", u'2', false},  {"1.000", u'.', false},
      {"1.000", 8, true}, {"123456", 8, true},  {"123456", u'-', false}, {"1.000", u'x', false},
  };
  // Member-function pointers run the same cases through all four coefficient handlers.
  const std::vector<std::pair<FilteredEdit*, void (TForm1::*)(QChar&)>> filters{
      {form->XISHU1, &TForm1::XISHU1KeyPress},
      {form->XISHU2, &TForm1::XISHU2KeyPress},
      {form->XISHU3, &TForm1::XISHU3KeyPress},
      {form->XISHU4, &TForm1::XISHU4KeyPress}};
  for (const auto& [edit, filter] : filters) {
    for (const KeyCase& c : cases) {
      edit->setText(c.before);
      QChar key(c.key);
      (form.get()->*filter)(key);
      // A filter refuses by clearing the key: "1.00" (four characters) takes '2', "1.000" (five)
      // refuses all but backspace (8), and "123456" still takes backspace.
      EXPECT_EQ(key, c.accepted ? QChar(c.key) : QChar())
          << edit->objectName().toStdString() << " holding \"" << c.before << "\", key "
          << int(c.key);
    }
  }
}

// XISHU1 starts as "1.000", five characters, so the first "2" is refused.
TEST_F(GatewayWindowTest, TypingIntoACoefficientNeedsADeletionBeforeANewDigit) {
  form->XISHU1->setFocus();
  Type(form->XISHU1, "2");
  EXPECT_EQ(form->XISHU1->text(), "1.000");
  // One backspace leaves "1.00", which accepts the "2".
  Type(form->XISHU1, "\b2");
  EXPECT_EQ(form->XISHU1->text(), "1.002");
  // Five backspaces empty the field, 'a' and 'b' are refused, and "-0.5" goes in.
  Type(form->XISHU1, "\b\b\b\b\bab-0.5");
  EXPECT_EQ(form->XISHU1->text(), "-0.5");
}

// ---- Custom-meter group ---------------------------------------------------------------------

TEST_F(GatewayWindowTest, InstrumentTypeZeroShowsAndClearsTheCustomGroupOthersOnlyHideIt) {
  struct Case {
    int type;
    bool shown;
  };
  for (const Case c : {Case{0, true}, Case{3, false}, Case{13, false}}) {
    fillChannelAndSystemFields();
    // Starting ComboBox17 away from the target makes the choice a real change in the snapshot.
    form->ComboBox17->SetItemIndex(c.type == 0 ? 1 : 0);
    // Starting the group in the opposite visibility makes GroupBox13 a change in every case.
    form->GroupBox13->setVisible(!c.shown);
    const auto before = ControlStates(*form);

    Choose(form->ComboBox17, c.type);

    EXPECT_EQ(form->GroupBox13->isHidden(), !c.shown) << "type " << c.type;
    QStringList expected{"ComboBox17", "GroupBox13"};
    // Only type 0 also clears the group's lists and edits.
    if (c.shown)
      expected << "ComboBox15"
               << "ComboBox28"
               << "ComboBox29"
               << "Edit4"
               << "Edit5"
               << "RADCOM1"
               << "RADCOM3"
               << "RADCOM5"
               << "RADCOM7"
               << "READADR1"
               << "READADR3"
               << "READADR5"
               << "READADR7"
               << "READLG1"
               << "READLG3"
               << "READLG5"
               << "READLG7";
    expected.sort();
    const auto after = ControlStates(*form);
    EXPECT_EQ(ChangedControls(before, after), expected) << "type " << c.type;
    if (c.shown) {
      // "-1|" is the snapshot form of index -1 with empty text.
      for (const char* name : {"ComboBox15", "ComboBox28", "ComboBox29", "RADCOM1", "READLG7"})
        EXPECT_EQ(after.at(name), "-1|") << name;
      for (const char* name : {"Edit4", "Edit5", "READADR1", "READADR7"})
        EXPECT_EQ(after.at(name), "") << name;
    }
  }
  // No type sends anything or raises a message.
  EXPECT_TRUE(serial.writes.empty());
  EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
}  // namespace kv::test
