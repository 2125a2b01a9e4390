// The gateway pages end to end over a real serial device: a pseudo-terminal whose far side plays
// the gateway, the real serial link on the real clock, the window offscreen. Waits are bounded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/form.h"
#include "link/qt_clock.h"
#include "link/qt_serial_link.h"
#include "support/fake_tcp_client.h"
#include "support/form_fixture.h"
#include "support/pty_peer.h"
#include "support/recording_sinks.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

constexpr int kWaitMs = 10000;

const std::string kSystemReply = "QX#BA1:41#MD:1#ADR:012#JTM:050#";
const std::string kChannelReply =
    "QQ0#HART0:1,1,00,7,020#DFO0:10321#XISH0:2.500,1.250,0.001,-1.00#"
    "ZDY0:8,1030,0000,0000,0000#MD:1#CAMD01:1<03,01 03 00#CAMD02:0<00,#";

// A gateway script: answers each query it knows, once per query read, and notes what it answered.
PtyPeer::Script Answering(std::vector<std::pair<std::string, std::string>> script,
                          std::vector<std::string>& answered) {
  return [script = std::move(script), &answered](std::string& unconsumed) {
    std::string replies;
    for (const auto& [query, answer] : script) {
      const std::size_t at = unconsumed.find(query);
      if (at == std::string::npos) continue;
      answered.push_back(query);
      unconsumed.erase(0, at + query.size());
      replies += answer;
    }
    return replies;
  };
}

class GatewayPtyTest : public ::testing::Test {
 protected:
  GatewayPtyTest() {
    EnsureQtApplication();
    form = std::make_unique<TForm1>(
        FormDeps{clock, serial, tcp, messages, launcher, QString("/opt/kv730r"), '.'});
    form->Edit2->setText("127.0.0.1");  // never the window's default address
  }
  ~GatewayPtyTest() override {
    form.reset();
    serial.close();
  }

  QtClock clock;
  QtSerialLink serial{clock};
  FakeTcpClient tcp;  // the network link stays unused
  RecordingMessageSink messages;
  RecordingLauncher launcher;
  std::unique_ptr<TForm1> form;
};

TEST_F(GatewayPtyTest, SystemAndChannelQueriesFillTheirPages) {
  std::vector<std::string> answered;
  PtyPeer gateway(Answering({{"QQQ#QX#", kSystemReply}, {"QQQ#QQ0#", kChannelReply}}, answered));
  ASSERT_TRUE(gateway.ok());
  form->SPREALCOM->SetText(QString::fromStdString(gateway.path()));
  form->Button1->click();
  ASSERT_TRUE(form->SerialOpen) << messages.errors().join('|').toStdString();

  form->Button23->click();
  ASSERT_TRUE(WaitUntil([&] { return form->Edit6->text() == "050"; }, kWaitMs))
      << "memo: " << form->Memo10->toPlainText().toStdString();
  EXPECT_EQ(form->Memo10->toPlainText(), QString::fromStdString(kSystemReply));
  EXPECT_EQ(form->ComboBox8->Text(), "19200");
  EXPECT_EQ(form->ComboBox9->Text(), "Odd");
  EXPECT_EQ(form->ComboBox7->Text(), "MODBUS_RTU Mode");
  EXPECT_EQ(form->Edit14->text(), "012");
  EXPECT_EQ(form->Edit18->text(), "012");

  form->Button31->click();
  ASSERT_TRUE(WaitUntil([&] { return form->Edit4->text() == "01 03 00"; }, kWaitMs))
      << "memo: " << form->Memo10->toPlainText().toStdString();
  EXPECT_EQ(form->ComboBox6->Text(), "Open");
  EXPECT_EQ(form->ComboBox16->Text(), "first");
  EXPECT_EQ(form->ComboBox17->Text(), "0)Custom_Meter");
  EXPECT_EQ(form->ComboBox34->Text(), "7");
  EXPECT_EQ(form->Edit1->text(), "020");
  EXPECT_EQ(form->FAMOUT5->ItemIndex(), 3);
  EXPECT_EQ(form->XISHU4->text(), "-1.00");
  EXPECT_FALSE(form->GroupBox13->isHidden());
  EXPECT_EQ(form->ComboBox15->Text(), "8");
  EXPECT_EQ(form->READADR1->text(), "03");
  EXPECT_EQ(form->ComboBox28->Text(), "1 open");
  // The system page keeps what its own reply gave.
  EXPECT_EQ(form->Edit14->text(), "012");

  EXPECT_EQ(answered, (std::vector<std::string>{"QQQ#QX#", "QQQ#QQ0#"}));
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::ChannelQuery);
  EXPECT_TRUE(messages.entries.empty()) << messages.entries.front().text.toStdString();

  form->Button1->click();  // closed before the gateway's side goes away
  EXPECT_FALSE(form->SerialOpen);
}

}  // namespace
}  // namespace kv::test
