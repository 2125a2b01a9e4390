// A digit field of a reply that holds something else: the error box names the field as it came,
// what was decoded before it stays, and nothing after it is decoded.
#include <gtest/gtest.h>

#include "faults/real_window.h"
#include "support/pty_peer.h"
#include "support/qt_print.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

struct DigitFieldCase {
  const char* name;
  std::string field;  // the working mode's digit, as the gateway sent it
  QString box;
};

// Parameters show by name in test output.
void PrintTo(const DigitFieldCase& c, std::ostream* os) { *os << c.name; }

class GarbledDigitField : public ::testing::TestWithParam<DigitFieldCase> {
 protected:
  RealWindow w;
};

TEST_P(GarbledDigitField, ErrorBoxNamesTheFieldAsItCame) {
  const DigitFieldCase& c = GetParam();
  const std::string reply = "QX#BA1:41#MD:" + c.field + "#ADR:007#";
  PtyPeer gateway([reply](std::string& unconsumed) {
    if (unconsumed.find("QQQ#QX#") == std::string::npos) return std::string();
    unconsumed.clear();
    return reply;
  });
  ASSERT_TRUE(w.openSerial(gateway.path()));
  w.form->Edit14->setText("123");

  w.form->Button23->click();
  ASSERT_TRUE(WaitUntil([&] { return w.settled() && !w.messages.entries.empty(); }, kWaitMs));
  EXPECT_EQ(Boxes(w.messages), QStringList{"error: " + c.box});
  EXPECT_EQ(w.form->Memo10->toPlainText(),
            QString::fromLatin1(reply.data(), qsizetype(reply.size())));
  EXPECT_EQ(w.form->ComboBox8->ItemIndex(), 4) << "decoded before the field";
  EXPECT_EQ(w.form->ComboBox9->ItemIndex(), 1);
  EXPECT_EQ(w.form->Edit14->text(), "123") << "not decoded after the field";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, GarbledDigitField,
    ::testing::Values(DigitFieldCase{"Letter", "x", "'x' is not a valid integer value."},
                      DigitFieldCase{"Blank", " ", "' ' is not a valid integer value."},
                      // Reply bytes are Latin-1 text wherever the window shows them.
                      DigitFieldCase{"HighByte", "\xB3",
                                     QString::fromLatin1("'\xB3' is not a valid integer value.")},
                      DigitFieldCase{"Nul", std::string(1, '\0'),
                                     QString("'") + QChar(0) + "' is not a valid integer value."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::test
