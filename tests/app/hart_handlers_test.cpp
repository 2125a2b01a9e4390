// The transparent-mode page through the window: the HART frames as they reach the link, the
// instrument's replies decoded into the page, and the HART time-out.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codec/hex_display.h"
#include "hart/hart_frames.h"
#include "hart/unit_table.h"
#include "hart_modbus_fixture.h"
#include "support/hex_bytes.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

// Edit9 set to n yields n+1 preamble bytes, so this is the frame head for the setting "6".
const std::string kSevenPreambles = "FF FF FF FF FF FF FF";

// Used to build the frame head for the largest preamble setting.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A reply behind five preambles (so the marker, the last preamble, is at 4) with its checksum.
std::string ReplyFrame(const std::string& bodyHex) {
  // The checksum is the XOR of the body bytes only; the preambles stay outside it.
  const std::string body = FromHex(bodyHex);
  char checksum = 0;
  for (char c : body) checksum = static_cast<char>(checksum ^ c);
  // The fixed five FF bytes put the body at index 5 and the marker at index 4.
  return FromHex("FF FF FF FF FF") + body + checksum;
}

// Two hex digits and a space, so that pieces join into text FromHex can read.
std::string HexByte(unsigned value) { return ByteToHex(value) + " "; }

// The instrument's command-0 reply: manufacturer id, device type, preambles it asks for,
// device id.
std::string IdentityReply(unsigned manufacturer, unsigned type, unsigned preambles,
                          const std::array<unsigned, 3>& id) {
  // With the five preambles, the manufacturer id is at index 12, the device type at 13, the
  // preamble count at 14, the device id at 20 to 22, and the checksum at 23, in 24 bytes.
  return ReplyFrame("06 80 00 0E 00 00 FE " + HexByte(manufacturer) + HexByte(type) +
                    HexByte(preambles) + "05 01 01 00 00 " + HexByte(id[0]) + HexByte(id[1]) +
                    HexByte(id[2]));
}

struct Variable {
  unsigned unit;
  std::string value;  // hex text, most significant byte first
};

// A command-3 reply carrying all four variables; the byte count decides how many count.
std::string DynamicReply(unsigned byteCount, const std::array<Variable, 4>& variables) {
  // The byte count sits at index 12 and the variables start at 19: each is one unit byte and four
  // value bytes, so the second value ends at 28 and the checksum is at 39.
  std::string body = "86 A6 06 01 02 03 03 " + HexByte(byteCount) + "00 00 40 A0 00 00 ";
  for (const Variable& v : variables) body += HexByte(v.unit) + v.value + " ";
  return ReplyFrame(body);
}

const std::array<Variable, 4> kFourVariables{{
    {32, "42 C8 00 00"},  // degrees C, 100
    {57, "3F 8C CC CD"},  // %, 1.1
    {39, "42 F6 E9 79"},  // a code the list lacks, 123.456
    {77, "C0 20 00 00"},  // metric tons per minute, -2.5
}};

// HandlerTest supplies the window, fake serial, clock and serialReply used below.
class HartPageTest : public HandlerTest {
 protected:
  // Every test starts with the serial port open.
  void SetUp() override { openSerial(); }

  // The identity learned by command 0 lives as long as the window.
  void freshWindow(char decimalSeparator = '.') {
    // Rebuilding the window drops a learned identity; the separator lets a test change how
    // decimals are written.
    newWindow(decimalSeparator);
    openSerial();
  }

  // Button7 sends command 0; serialReply then lets that reply be decoded.
  void decodeIdentity(const std::string& chunk) {
    form->Button7->click();
    serialReply(chunk);
  }

  // The order matches the expected-value arrays in the cases below.
  std::vector<QLineEdit*> identityFields() const {
    return {form->Edit28, form->Edit29, form->Edit31, form->Edit32};
  }
  std::vector<QLineEdit*> valueFields() const {
    return {form->Edit25, form->Edit26, form->Edit27, form->Edit30};
  }
  std::vector<VclComboBox*> unitSelectors() const {
    return {form->ComboBox3, form->ComboBox31, form->ComboBox32, form->ComboBox33};
  }

  // Every HART send records its request with the Set time-out kind and starts Timer3.
  void expectRecorded(RequestKind code) const {
    EXPECT_EQ(form->Request.PendingRequest, code);
    EXPECT_EQ(form->Request.TimeoutKind, Timeout::Set);
    EXPECT_TRUE(form->Timer3.enabled());
  }
  // Tests that set Edit8 and Memo10 to "old" first show that even a refused click empties both.
  void expectNothingSentOrRecorded() const {
    EXPECT_TRUE(serial.writes.empty());
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
    EXPECT_FALSE(form->Timer3.enabled());
    EXPECT_TRUE(form->Edit8->text().isEmpty());
    EXPECT_TRUE(form->Memo10->toPlainText().isEmpty());
  }
};

// ---- Frames -------------------------------------------------------------------------------

TEST_F(HartPageTest, Command0FrameFollowsPreambleSettingAndMasterMode) {
  // Case for the largest accepted setting, which gives max+1 preamble bytes.
  const std::string maxPreambles = std::to_string(hart::kMaxPreambleSetting);
  struct Case {
    std::string preamble;
    int mode;  // ComboBox42: 0 master, 1 secondary master, -1 typed over
    std::string frame;
  } const cases[] = {
      {"6", 0, kSevenPreambles + " 02 80 00 00 82"},
      {"6", 1, kSevenPreambles + " 02 00 00 00 02"},
      {"0", 0, "FF 02 80 00 00 82"},
      {"0", -1, "FF 02 00 00 00 02"},
      {maxPreambles, 0, Repeat("FF ", hart::kMaxPreambleSetting + 1) + "02 80 00 00 82"},
  };
  // Master mode gives address byte 80 and checksum 82; secondary or typed-over gives 00 and 02;
  // setting "0" gives a single FF.
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("Edit9 " + c.preamble + ", mode " + std::to_string(c.mode));
    form->Edit9->setText(QString::fromStdString(c.preamble));
    form->ComboBox42->SetItemIndex(c.mode);
    // Old values show that sending empties the identity fields and the reply display.
    for (QLineEdit* field : identityFields()) field->setText("old");
    form->Memo10->setPlainText("old");

    form->Button7->click();

    // The count grows by one per case, since the writes build up across the loop.
    ASSERT_EQ(serial.writes.size(), ++sent);
    EXPECT_EQ(serial.writes.back(), FromHex(c.frame));
    // Edit8 shows the frame as DisplayHex formats it.
    EXPECT_EQ(form->Edit8->text().toStdString(), DisplayHex(c.frame));
    EXPECT_TRUE(form->Memo10->toPlainText().isEmpty());
    for (QLineEdit* field : identityFields()) EXPECT_TRUE(field->text().isEmpty());
    expectRecorded(RequestKind::HartCommand0);
    EXPECT_EQ(form->Timer3.interval(), 1000) << "HART requests leave the time-out as it was";
  }
}

TEST_F(HartPageTest, Command3FrameAddressesTheIdentifiedInstrument) {
  struct Case {
    const char* name;
    std::optional<std::string> identityReply;
    int mode;
    std::string body;
  } const cases[] = {
      {"before any command 0, master", std::nullopt, 0, "82 80 00 00 00 00 03 00 01"},
      {"before any command 0, secondary", std::nullopt, 1, "82 00 00 00 00 00 03 00 81"},
      {"identified, master", IdentityReply(0x26, 0x06, 5, {1, 2, 3}), 0,
       "82 A6 06 01 02 03 03 00 21"},
      {"identified, secondary", IdentityReply(0x26, 0x06, 5, {1, 2, 3}), 1,
       "82 26 06 01 02 03 03 00 A1"},
      // Only the low six bits of the manufacturer id belong to the address.
      {"wide manufacturer id", IdentityReply(0x66, 0x06, 5, {1, 2, 3}), 0,
       "82 A6 06 01 02 03 03 00 21"},
  };
  // Identified frames put manufacturer id, device type and id into the address; for 0x66, 0x66 &
  // 0x3F = 0x26, and master mode ORs in 0x80 to give A6.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window per case, so no identity from an earlier case is used.
    freshWindow();
    if (c.identityReply) decodeIdentity(*c.identityReply);
    // Drops the command-0 frame so only the command-3 frame is counted.
    serial.writes.clear();
    form->ComboBox42->SetItemIndex(c.mode);
    for (QLineEdit* field : valueFields()) field->setText("old");
    // Units are set to 5 to show that sending empties the values but keeps the units.
    for (VclComboBox* unit : unitSelectors()) unit->SetItemIndex(5);

    form->Button16->click();

    ASSERT_EQ(serial.writes.size(), 1u);
    const std::string frame = kSevenPreambles + " " + c.body;
    EXPECT_EQ(serial.writes.back(), FromHex(frame));
    EXPECT_EQ(form->Edit8->text().toStdString(), DisplayHex(frame));
    for (QLineEdit* field : valueFields()) EXPECT_TRUE(field->text().isEmpty());
    for (VclComboBox* unit : unitSelectors()) EXPECT_EQ(unit->ItemIndex(), 5);
    expectRecorded(RequestKind::HartCommand3);
  }
}

TEST_F(HartPageTest, ManualFrameGetsPreamblesAndChecksum) {
  struct Case {
    const char* typed;
    const char* preamble;
    std::string frame;
  } const cases[] = {
      {"02 80 00 00", "6", kSevenPreambles + " 02 80 00 00 82"},  // the command-0 frame
      {"02", "0", "FF 02 02"},
      {"02 80 00 00 ", "0", "FF 02 80 00 00 82"},
      // Sixteen groups: the sixteenth is not part of the frame.
      {"01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10", "0",
       "FF 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 00"},
  };
  // A single group gives "FF 02 02", since one byte is its own checksum; in the sixteen-group case
  // the XOR of 01 to 0F is 00, which is why the frame ends in 00.
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    form->Edit10->setText(c.typed);
    form->Edit9->setText(c.preamble);
    form->Memo10->setPlainText("old");

    form->Button20->click();

    ASSERT_EQ(serial.writes.size(), ++sent);
    EXPECT_EQ(serial.writes.back(), FromHex(c.frame));
    EXPECT_EQ(form->Edit8->text().toStdString(), DisplayHex(c.frame));
    EXPECT_TRUE(form->Memo10->toPlainText().isEmpty());
    expectRecorded(RequestKind::HartManual);
  }
}

TEST_F(HartPageTest, ManualReplyIsShownNotDecoded) {
  form->Edit10->setText("02 80 00 00");
  form->Button20->click();
  const std::string chunk = IdentityReply(0x26, 0x06, 5, {1, 2, 3});
  serialReply(chunk);
  // The whole chunk is shown as hex text, with nothing decoded.
  EXPECT_EQ(form->Memo10->toPlainText().toStdString(), BytesToHexText(chunk));
  // A manual reply does not end the request, unlike a decoded command-0 or command-3 reply.
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::HartManual);
  for (QLineEdit* field : identityFields()) EXPECT_TRUE(field->text().isEmpty());
  EXPECT_EQ(form->HartIdentity.manufacturerId, 0);
}

TEST_F(HartPageTest, RefusedManualTextSendsNothing) {
  struct Case {
    const char* typed;
    const char* message;
  } const cases[] = {
      {"", "NO SPACK"},         {"0", "NO SPACK"},     {"01,02", "NO SPACK"},
      {"02 8O", "Data eeore!"}, {"0a", "Data eeore!"},
  };
  // The typed text is checked first: a bad preamble setting is not reached.
  form->Edit9->setText("abc");
  // Empty text, a single "0" and comma-separated groups give "NO SPACK"; "02 8O" and "0a" give
  // "Data eeore!".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.clear();
    form->Edit10->setText(c.typed);
    form->Edit8->setText("old");
    form->Memo10->setPlainText("old");

    form->Button20->click();

    EXPECT_EQ(messages.messages(), QStringList{c.message});
    EXPECT_TRUE(messages.errors().isEmpty());
    expectNothingSentOrRecorded();
  }
}

TEST_F(HartPageTest, RefusedPreambleSettingSendsNothing) {
  const QString tooLarge = QString::number(hart::kMaxPreambleSetting + 1);
  struct Case {
    QString preamble;
    QString message;  // a plain message box
    QString error;    // the standard error box
  } const cases[] = {
      {"-1", QString::fromStdString(hart::PreambleSettingMessage()), {}},
      {tooLarge, QString::fromStdString(hart::PreambleSettingMessage()), {}},
      {"1000", QString::fromStdString(hart::PreambleSettingMessage()), {}},
      {"abc", {}, "'abc' is not a valid integer value."},
      {"", {}, "'' is not a valid integer value."},
  };
  // A valid manual text, so that Button20 gets as far as the preamble check.
  form->Edit10->setText("02 80 00 00");
  // The same preamble rules hold for all three HART buttons.
  for (QPushButton* button : {form->Button7, form->Button16, form->Button20}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((button->objectName() + " with Edit9 '" + c.preamble + "'").toStdString());
      messages.clear();
      form->Edit9->setText(c.preamble);

      button->click();

      EXPECT_EQ(messages.messages(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
      EXPECT_EQ(messages.errors(), c.error.isEmpty() ? QStringList{} : QStringList{c.error});
      expectNothingSentOrRecorded();
    }
  }
}

// ---- Command-0 reply ------------------------------------------------------------------------

TEST_F(HartPageTest, IdentityReplyFillsFieldsAndIdentity) {
  // Bytes of an earlier, partial frame ahead of the preambles do not disturb the search.
  const std::string chunk = FromHex("82 00 FF 02") + IdentityReply(0x26, 0x06, 5, {1, 2, 3});
  // The chunk starts with four stray bytes, one of them FF, ahead of the real preambles.
  decodeIdentity(chunk);

  EXPECT_EQ(form->Memo10->toPlainText().toStdString(), BytesToHexText(chunk));
  // Shown in decimal: 0x26 is 38, and the device id bytes 01 02 03 read as one number give 65536 +
  // 512 + 3 = 66051.
  EXPECT_EQ(form->Edit28->text(), "38");
  EXPECT_EQ(form->Edit29->text(), "6");
  EXPECT_EQ(form->Edit31->text(), "5");
  EXPECT_EQ(form->Edit32->text(), "66051");
  EXPECT_EQ(form->HartIdentity.manufacturerId, 0x26);
  EXPECT_EQ(form->HartIdentity.deviceType, 0x06);
  EXPECT_EQ(form->HartIdentity.preambleCount, 5);
  EXPECT_EQ(form->HartIdentity.deviceId, (std::array<std::uint8_t, 3>{1, 2, 3}));
  // A decoded identity ends the request and stops Timer3.
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
  EXPECT_FALSE(form->Timer3.enabled());

  // Decoded once: a late chunk is only shown, and no time-out follows.
  serialReply(IdentityReply(0x11, 0x22, 0x33, {4, 5, 6}));
  // Five seconds pass after the late chunk with no time-out message, and the first identity stays.
  clock.advance(5000);
  EXPECT_EQ(form->Edit28->text(), "38");
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(HartPageTest, ShortOrForeignIdentityReplyFillsOnlyWhatArrived) {
  const hart::HartIdentity earlier{0x11, 0x22, 0x33, {0x44, 0x55, 0x66}};
  // Twenty-four bytes with the marker at 4, so each cut in the cases below ends just after a known
  // field.
  const std::string full = IdentityReply(0x26, 0x06, 5, {1, 2, 3});  // marker at 4
  struct Case {
    const char* name;
    std::string chunk;
    std::array<const char*, 4> fields;  // Edit28, Edit29, Edit31, Edit32
    hart::HartIdentity identity;
  } const cases[] = {
      {"without checksum", full.substr(0, 23), {"38", "6", "5", "66051"}, {0x26, 6, 5, {1, 2, 3}}},
      {"device id cut", full.substr(0, 22), {"38", "6", "5", ""}, {0x26, 6, 5, earlier.deviceId}},
      {"ends after preamble count",
       full.substr(0, 15),
       {"38", "6", "5", ""},
       {0x26, 6, 5, earlier.deviceId}},
      {"ends after device type",
       full.substr(0, 14),
       {"38", "6", "", ""},
       {0x26, 6, earlier.preambleCount, earlier.deviceId}},
      {"ends after manufacturer id",
       full.substr(0, 13),
       {"38", "", "", ""},
       {0x26, earlier.deviceType, earlier.preambleCount, earlier.deviceId}},
      {"marker only", full.substr(0, 12), {"", "", "", ""}, earlier},
      {"too short for a marker", full.substr(0, 4), {"", "", "", ""}, earlier},
      {"a command-3 reply", DynamicReply(26, kFourVariables), {"", "", "", ""}, earlier},
  };
  // Each case first decodes a full earlier identity, so the kept values can be told from new ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The earlier reply is longer than this one: none of its bytes may show through.
    decodeIdentity(IdentityReply(earlier.manufacturerId, earlier.deviceType, earlier.preambleCount,
                                 {0x44, 0x55, 0x66}));
    // 0x445566 in decimal, which proves the earlier decode went through.
    ASSERT_EQ(form->Edit32->text(), QString::number(0x445566));

    form->Button7->click();
    // Text typed after sending is cleared by the reply even in fields that receive nothing.
    for (QLineEdit* field : identityFields()) field->setText("typed meanwhile");
    // Fields whose bytes arrived are filled; the rest stay empty, and HartIdentity keeps the
    // earlier values for those parts; the checksum is not needed, as the 23-byte cut shows.
    serialReply(c.chunk);

    const auto fields = identityFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
      EXPECT_EQ(fields[i]->text().toStdString(), c.fields[i])
          << fields[i]->objectName().toStdString();
    EXPECT_EQ(form->HartIdentity.manufacturerId, c.identity.manufacturerId);
    EXPECT_EQ(form->HartIdentity.deviceType, c.identity.deviceType);
    EXPECT_EQ(form->HartIdentity.preambleCount, c.identity.preambleCount);
    EXPECT_EQ(form->HartIdentity.deviceId, c.identity.deviceId);
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
    EXPECT_FALSE(form->Timer3.enabled());
  }
}

TEST_F(HartPageTest, DecodingEndsTheRequestSentWhileTheReplyWaited) {
  // The decoder tick comes 300 ms after the intake; a request sent in between is taken as
  // answered by the reply that is decoded.
  for (QPushButton* button : {form->Button7, form->Button16}) {
    SCOPED_TRACE(button->objectName().toStdString());
    messages.clear();
    button->click();
    serial.deliver(IdentityReply(0x26, 0x06, 5, {1, 2, 3}));
    clock.advance(300);  // the intake
    // The second click arms Timer3 again before the decoder has run.
    button->click();
    ASSERT_TRUE(form->Timer3.enabled());
    clock.advance(300);  // the decoder
    // The decoder clears the request and the timer set by the second click as well.
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
    EXPECT_FALSE(form->Timer3.enabled());
    clock.advance(5000);
    EXPECT_TRUE(messages.entries.empty());
  }
}

// ---- Command-3 reply ------------------------------------------------------------------------

TEST_F(HartPageTest, DynamicVariablesReplyFillsValuesAndUnits) {
  constexpr int kEarlier = 3;  // a selection left by an earlier reply
  // Byte count 26 carries all four variables; the cases show 11 gives one, 12 two and 21 three.
  const std::string full = DynamicReply(26, kFourVariables);
  struct Case {
    const char* name;
    std::string chunk;
    std::array<const char*, 4> values;  // Edit25, Edit26, Edit27, Edit30
    std::array<int, 4> units;           // ComboBox3, ComboBox31, ComboBox32, ComboBox33
  } const cases[] = {
      {"byte count 26", full, {"100", "1.1000000", "123.45600", "-2.5"}, {12, 75, 76, 55}},
      {"byte count 11",
       DynamicReply(11, kFourVariables),
       {"100", "", "", ""},
       {12, kEarlier, kEarlier, kEarlier}},
      {"byte count 12",
       DynamicReply(12, kFourVariables),
       {"100", "1.1000000", "", ""},
       {12, 75, kEarlier, kEarlier}},
      {"byte count 21",
       DynamicReply(21, kFourVariables),
       {"100", "1.1000000", "123.45600", ""},
       {12, 75, 76, kEarlier}},
      {"NaN, signalling NaN and infinities",
       DynamicReply(
           26, {{{7, "7F C0 00 00"}, {8, "7F A0 00 00"}, {75, "7F 80 00 00"}, {1, "FF 80 00 00"}}}),
       {"NAN", "NAN", "INF", "-INF"},
       {6, 7, 76, 0}},
      {"cut after the second value",
       full.substr(0, 4 + 25),
       {"100", "1.1000000", "", ""},
       {12, 75, kEarlier, kEarlier}},
      {"a command-0 reply",
       IdentityReply(0x26, 0x06, 5, {1, 2, 3}),
       {"", "", "", ""},
       {kEarlier, kEarlier, kEarlier, kEarlier}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selectors a reply does not reach keep this index.
    for (VclComboBox* unit : unitSelectors()) unit->SetItemIndex(kEarlier);
    form->Button16->click();
    serialReply(c.chunk);

    const auto values = valueFields();
    const auto units = unitSelectors();
    for (std::size_t i = 0; i < values.size(); ++i) {
      SCOPED_TRACE("variable " + std::to_string(i + 1));
      EXPECT_EQ(values[i]->text().toStdString(), c.values[i]);
      EXPECT_EQ(units[i]->ItemIndex(), c.units[i]);
      // Each selector has its own item list, so the text is checked against that variable's list.
      EXPECT_EQ(units[i]->Text().toStdString(),
                hart::UnitItems(static_cast<int>(i))[static_cast<std::size_t>(c.units[i])]);
    }
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
    EXPECT_FALSE(form->Timer3.enabled());
  }
}

TEST_F(HartPageTest, DynamicValuesUseTheLocaleDecimalSeparator) {
  // A window using ',' as its decimal separator.
  freshWindow(',');
  form->Button16->click();
  // Byte count 16 still covers the first two values.
  serialReply(DynamicReply(16, kFourVariables));
  EXPECT_EQ(form->Edit25->text(), "100");
  EXPECT_EQ(form->Edit26->text(), "1,1000000");
}

// ---- Time-out -------------------------------------------------------------------------------

class HartTimeoutTest : public HartPageTest {
 protected:
  // Sends with each HART button and checks that "!" comes after `timeout` ms, not before.
  void expectTimeoutAfter(kv::Millis timeout) {
    // Valid manual text so that Button20 sends too.
    form->Edit10->setText("02 80 00 00");
    for (QPushButton* button : {form->Button7, form->Button16, form->Button20}) {
      SCOPED_TRACE(button->objectName().toStdString());
      messages.clear();
      // Reset for each button, so the change to "set timeout" is seen every time.
      form->Label68->setText("Current(RTU_ADR)");
      button->click();
      // Kept to show that the time-out leaves the request pending.
      const RequestKind pending = form->Request.PendingRequest;

      // One millisecond short of the time-out, nothing may have happened yet.
      clock.advance(timeout - 1);
      EXPECT_TRUE(messages.entries.empty());
      EXPECT_EQ(form->Label68->text(), "Current(RTU_ADR)");
      clock.advance(1);
      EXPECT_EQ(messages.messages(), QStringList{"!"});
      EXPECT_EQ(form->Label68->text(), "set timeout");
      EXPECT_EQ(form->Request.PendingRequest, pending) << "a time-out keeps the request";
    }
  }
};

// Timer3's interval starts at 1000 ms.
TEST_F(HartTimeoutTest, BeforeAnyOtherRequestAfterOneSecond) { expectTimeoutAfter(1000); }

TEST_F(HartTimeoutTest, AfterALinkCheckAfterThreeSeconds) {
  // Button6 runs a link check, whose own time-out after 3000 ms leaves Timer3's interval at 3000,
  // which the HART requests then use.
  form->Button6->click();
  clock.advance(3000);  // the link check times out
  ASSERT_EQ(messages.entries.size(), 1u);
  expectTimeoutAfter(3000);
}

}  // namespace
}  // namespace kv::test
