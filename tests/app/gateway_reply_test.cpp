// The gateway's parameter replies decoded through the window: a query is sent, the reply comes in
// on the serial link, and the decoder tick fills the page. Each case names the controls it
// changes and how they read afterwards; every other control must stay as it was.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "app/gateway_test_helpers.h"
#include "support/form_fixture.h"

namespace kv::test {
namespace {

// Advancing 650 ms passes both 300 ms waits with 50 ms to spare, so one advance is enough for a
// reply to be decoded.
constexpr Millis kReplyToDecode = 650;  // 300 ms intake wait, then the 300 ms decoder tick

using States = std::map<QString, QString>;  // control name -> "index|text", text, "shown"/"hidden"

// Checks in two passes: each control in `expected` must read exactly its listed state, whether or
// not it changed, and each control that did change, Memo10 aside, must be listed. A control
// missing from `after` stops this helper through ASSERT, but the test goes on.
void ExpectChangedExactly(const States& before, const States& after, const States& expected) {
  for (const auto& [name, state] : expected) {
    ASSERT_TRUE(after.count(name)) << name.toStdString();
    EXPECT_EQ(after.at(name), state) << name.toStdString();
  }
  for (const QString& name : ChangedControls(before, after)) {
    if (name == "Memo10") continue;  // shows the reply
    EXPECT_TRUE(expected.count(name))
        << name.toStdString() << " changed to " << after.at(name).toStdString();
  }
}

// A query has just been sent: its reply comes in, is decoded, and changes exactly `expected`.
class ReplyTest : public FormTest {
 protected:
  // Snapshots every control before the reply arrives, so the comparison sees only what the decode
  // changed. The error box must hold exactly `error` or nothing, no other message may appear, and
  // the request the test sent must still be pending afterwards.
  void ExpectReplyDecoded(const std::string& reply, const States& expected, const QString& error,
                          RequestKind pendingAfter) {
    const States before = ControlStates(*form);
    serial.deliver(reply);
    clock.advance(kReplyToDecode);

    EXPECT_EQ(form->Memo10->toPlainText(), QString::fromStdString(reply));
    ExpectChangedExactly(before, ControlStates(*form), expected);
    EXPECT_EQ(messages.errors(), error.isEmpty() ? QStringList{} : QStringList{error});
    EXPECT_TRUE(messages.messages().isEmpty());
    EXPECT_EQ(form->Request.PendingRequest, pendingAfter);
  }
};

// ---- System parameter reply ---------------------------------------------------------------------

struct SystemReplyCase {
  const char* name;
  std::string reply;
  States expected;
  QString error;  // the error box, empty for none
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const SystemReplyCase& c, std::ostream* os) { *os << c.name; }

// In each BA1 record the first digit becomes ComboBox8's index and the second ComboBox9's, as
// BA1:31 gives 3|9600 and 1|Odd; a first digit of 9 lies past the list and leaves ComboBox8 at -1.
// Records are found by key with or without '#', only the first of a key counts, a reply without QX
// changes nothing, and a bad digit ends the decode after what came before it, as the baud of
// BA1:3x shows. ADR:01 is too short to take, while the MD before it still lands.
const SystemReplyCase kSystemReplies[] = {
    {"RecordsInTableOrder",
     "QX#BA1:31#MD:1#ADR:012#JTM:050#",
     {{"ComboBox8", "3|9600"},
      {"ComboBox9", "1|Odd"},
      {"ComboBox7", "1|MODBUS_RTU Mode"},
      {"Edit14", "012"},
      {"Edit18", "012"},
      {"Edit6", "050"}},
     ""},
    {"RecordsInReverseOrder",
     "QXJTM:050ADR:012MD:1BA1:40",
     {{"ComboBox8", "4|19200"},
      {"ComboBox9", "0|None"},
      {"ComboBox7", "1|MODBUS_RTU Mode"},
      {"Edit14", "012"},
      {"Edit18", "012"},
      {"Edit6", "050"}},
     ""},
    {"WithoutMarker", "BA1:31#MD:1#ADR:012#JTM:050#", {}, ""},
    {"FirstOccurrenceCounts",
     "QX BA1:51 BA1:10",
     {{"ComboBox8", "5|38400"}, {"ComboBox9", "1|Odd"}},
     ""},
    {"BaudPastTheList", "QX BA1:90", {{"ComboBox8", "-1|"}, {"ComboBox9", "0|None"}}, ""},
    {"LetterInBaudChangesNothing",
     "QX BA1:x0 MD:1 ADR:012",
     {},
     "'x' is not a valid integer value."},
    {"LetterInParityKeepsTheBaud",
     "QX BA1:3x MD:1 ADR:012",
     {{"ComboBox8", "3|9600"}},
     "'x' is not a valid integer value."},
    {"AddressTakenAsItStands", "QX ADR:1A2", {{"Edit14", "1A2"}, {"Edit18", "1A2"}}, ""},
    {"AddressCutShortIsMissing", "QX MD:1 ADR:01", {{"ComboBox7", "1|MODBUS_RTU Mode"}}, ""},
};

class SystemReplyTest : public ReplyTest, public ::testing::WithParamInterface<SystemReplyCase> {};

// Each preset differs from every value the cases expect, so any field a case decodes shows up as a
// change; Button23 sends the system query that the reply answers.
TEST_P(SystemReplyTest, FillsTheSystemPage) {
  const SystemReplyCase& c = GetParam();
  openSerial();
  form->ComboBox8->SetItemIndex(0);
  form->ComboBox9->SetItemIndex(2);
  form->ComboBox7->SetItemIndex(0);
  form->Edit14->setText("777");
  form->Edit6->setText("999");
  form->Button23->click();
  ExpectReplyDecoded(c.reply, c.expected, c.error, RequestKind::SystemQuery);
}

// Names each instantiated test after its case.
INSTANTIATE_TEST_SUITE_P(Replies, SystemReplyTest, ::testing::ValuesIn(kSystemReplies),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Channel parameter reply --------------------------------------------------------------------

struct ChannelReplyCase {
  const char* name;
  int typeBefore;          // ComboBox17's selection when the reply comes
  bool customShownBefore;  // GroupBox13
  std::string reply;
  States expected;
  QString error;
};

void PrintTo(const ChannelReplyCase& c, std::ostream* os) { *os << c.name; }

// The custom-meter records that several cases share; they land only when the HART record's type
// selects 0)Custom_Meter, as in the first case, and are skipped otherwise.
const std::string kCustomRecords =
    " ZDY0:8,1030,2151,0000,1991 MD:1 CAMD01:1<03,01 03 00 CAMD02:0<00,#";

// A HART record fills ComboBox6, ComboBox16, ComboBox17, ComboBox34 and Edit1 in turn:
// HART0:1,0,00,5,010 gives Open, Second, 0)Custom_Meter, 5 at index 1, and 010. Each DFO digit
// becomes the index of FAMOUT1, 3, 5, 7 and 9, so 10321 gives 1, 0, 3, 2, 1, and the cut-short 10
// fills only the first two. Each four-digit ZDY group splits into a RADCOM index, a two-digit
// READADR and a READLG index, as 2151 gives 2, 15 and 1.
const ChannelReplyCase kChannelReplies[] = {
    {"CustomMeterFillsBothGroups",
     5,
     false,
     "QQ HART0:1,0,00,5,010 DFO0:10321 XISH0:2.500,1.250,0.001,-1.00" + kCustomRecords,
     {{"ComboBox6", "1|Open"},
      {"ComboBox16", "0|Second"},
      {"ComboBox17", "0|0)Custom_Meter"},
      {"ComboBox34", "1|5"},
      {"Edit1", "010"},
      {"FAMOUT1", "1|1 IEE754 (FF2 FF1 FF4 FF3)"},
      {"FAMOUT3", "0|0 IEE754 (FF4 FF3 FF2 FF1)"},
      {"FAMOUT5", "3|3 Uint32 (FF2 FF1 FF4 FF3)"},
      {"FAMOUT7", "2|2 Uint32 (FF4 FF3 FF2 FF1)"},
      {"FAMOUT9", "1|1 IEE754 (FF2 FF1 FF4 FF3)"},
      {"XISHU1", "2.500"},
      {"XISHU2", "1.250"},
      {"XISHU3", "0.001"},
      {"XISHU4", "-1.00"},
      {"GroupBox13", "shown"},
      {"ComboBox15", "5|8"},
      {"RADCOM1", "1|1 Command 1"},
      {"READADR1", "03"},
      {"READLG1", "0|4 byte"},
      {"RADCOM3", "2|2 Command 2"},
      {"READADR3", "15"},
      {"READLG3", "1|8 byte"},
      {"RADCOM5", "0|0 Not analytic"},
      {"READADR5", "00"},
      {"READLG5", "0|4 byte"},
      {"RADCOM7", "1|1 Command 1"},
      {"READADR7", "99"},
      {"READLG7", "1|8 byte"},
      {"ComboBox7", "1|MODBUS_RTU Mode"},
      {"ComboBox28", "1|1 open"},
      {"Edit4", "01 03 00"},
      {"ComboBox29", "0|0 close"},
      {"Edit5", ""}},
     ""},
    {"OtherTypeHidesTheGroupAndSkipsItsRecords",
     5,
     true,
     "QQ HART0:1,0,03,5,010" + kCustomRecords,
     {{"ComboBox6", "1|Open"},
      {"ComboBox16", "0|Second"},
      {"ComboBox17", "3|3)KROHEN_IFC300"},
      {"ComboBox34", "1|5"},
      {"Edit1", "010"},
      {"GroupBox13", "hidden"}},
     ""},
    {"TypePastTheListAndPreambleBelowIt",
     0,
     true,
     "QQ HART0:1,1,14,3,010" + kCustomRecords,
     {{"ComboBox6", "1|Open"},
      {"ComboBox16", "1|first"},
      {"ComboBox17", "-1|"},
      {"ComboBox34", "-1|"},
      {"Edit1", "010"},
      {"GroupBox13", "hidden"}},
     ""},
    {"NoSettingsRecordAndNoTypeSelected",
     -1,
     true,
     "QQ DFO3:00000" + kCustomRecords,
     {{"FAMOUT1", "0|0 IEE754 (FF4 FF3 FF2 FF1)"},
      {"FAMOUT3", "0|0 IEE754 (FF4 FF3 FF2 FF1)"},
      {"FAMOUT5", "0|0 IEE754 (FF4 FF3 FF2 FF1)"},
      {"FAMOUT7", "0|0 IEE754 (FF4 FF3 FF2 FF1)"},
      {"FAMOUT9", "0|0 IEE754 (FF4 FF3 FF2 FF1)"},
      {"GroupBox13", "hidden"}},
     ""},
    {"SettingsFailureStopsBeforeTheGate",
     5,
     true,
     "QQ HART0:1,x,00,5,010 DFO0:10321",
     {{"ComboBox6", "1|Open"}},
     "'x' is not a valid integer value."},
    {"CountFailureAfterTheEnable",
     5,
     false,
     "QQ HART0:1,0,00,5,010 CAMD01:1<1x,01 03 00",
     {{"ComboBox6", "1|Open"},
      {"ComboBox16", "0|Second"},
      {"ComboBox17", "0|0)Custom_Meter"},
      {"ComboBox34", "1|5"},
      {"Edit1", "010"},
      {"GroupBox13", "shown"},
      {"ComboBox28", "1|1 open"}},
     "'x' is not a valid integer value."},
    {"WithoutMarker", 0, false, "HART0:1,0,00,5,010 DFO0:10321", {}, ""},
    {"RecordCutShort",
     5,
     true,
     "QQ DFO0:10",
     {{"FAMOUT1", "1|1 IEE754 (FF2 FF1 FF4 FF3)"},
      {"FAMOUT3", "0|0 IEE754 (FF4 FF3 FF2 FF1)"},
      {"GroupBox13", "hidden"}},
     ""},
};

class ChannelReplyTest : public ReplyTest,
                         public ::testing::WithParamInterface<ChannelReplyCase> {};

// typeBefore and customShownBefore put ComboBox17 and GroupBox13 in each case's starting state,
// and the other presets make most decoded fields show as changes; Button31 sends the channel
// query, which must still be pending after the decode.
TEST_P(ChannelReplyTest, FillsTheChannelPage) {
  const ChannelReplyCase& c = GetParam();
  openSerial();
  form->ComboBox6->SetItemIndex(0);
  form->ComboBox16->SetItemIndex(1);
  form->ComboBox34->SetItemIndex(2);
  form->Edit1->setText("999");
  form->ComboBox7->SetItemIndex(0);
  form->ComboBox15->SetItemIndex(0);
  form->Edit4->setText("AA");
  form->Edit5->setText("FF");
  form->ComboBox17->SetItemIndex(c.typeBefore);
  form->GroupBox13->setVisible(c.customShownBefore);
  form->Button31->click();
  ExpectReplyDecoded(c.reply, c.expected, c.error, RequestKind::ChannelQuery);
}

INSTANTIATE_TEST_SUITE_P(Replies, ChannelReplyTest, ::testing::ValuesIn(kChannelReplies),
                         [](const auto& info) { return std::string(info.param.name); });

class ChannelSwitchReplyTest : public FormTest {};

// After a channel switch the reply refills what it carries; what it lacks stays empty.
TEST_F(ChannelSwitchReplyTest, RefillsOnlyWhatTheReplyCarries) {
  openSerial();
  // Edit14 and ComboBox7 get values first, so that their emptying after the channel switch can be
  // seen.
  form->Edit14->setText("5");
  form->ComboBox7->SetItemIndex(1);
  // Choosing channel 1 sends that channel's query with no button press.
  Choose(form->ComboBox41, 1);
  ASSERT_EQ(serial.writes.back(), "QQQ#QQ1#");

  // The reply holds only a HART record and a CAMD11 record, so only the type, the preamble, the
  // group and command 1 come back.
  serial.deliver("QQ HART1:1,1,00,6,005 CAMD11:1<02,0A 0B");
  clock.advance(kReplyToDecode);

  // Type 00 selects the custom meter, so the group is shown and its CAMD record lands, while
  // FAMOUT1 and READADR1, which have no records here, read as empty.
  EXPECT_EQ(form->ComboBox17->ItemIndex(), 0);
  EXPECT_FALSE(form->GroupBox13->isHidden());
  EXPECT_EQ(form->ComboBox34->Text(), "6");
  EXPECT_EQ(form->ComboBox28->ItemIndex(), 1);
  EXPECT_EQ(form->Edit4->text(), "0A 0B");
  EXPECT_EQ(form->FAMOUT1->ItemIndex(), -1);
  EXPECT_EQ(form->READADR1->text(), "");
  EXPECT_EQ(form->ComboBox7->ItemIndex(), -1);  // no working-mode record
  EXPECT_EQ(form->Edit14->text(), "");
  EXPECT_EQ(form->Edit18->text(), "");
  EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
}  // namespace kv::test
