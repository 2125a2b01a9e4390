// The gateway pages end to end over a real serial device: a pseudo-terminal whose far side plays
// the gateway, the real serial link on the real clock, the window offscreen. Waits are bounded.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/form.h"
#include "link/qt_clock.h"
#include "link/qt_serial_link.h"
#include "support/fake_tcp_client.h"
#include "support/form_fixture.h"
#include "support/recording_sinks.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

constexpr int kWaitMs = 10000;

const std::string kSystemReply = "QX#BA1:41#MD:1#ADR:012#JTM:050#";
const std::string kChannelReply =
    "QQ0#HART0:1,1,00,7,020#DFO0:10321#XISH0:2.500,1.250,0.001,-1.00#"
    "ZDY0:8,1030,0000,0000,0000#MD:1#CAMD01:1<03,01 03 00#CAMD02:0<00,#";

// The gateway's side of a pseudo-terminal: answers each query it knows, once per query read.
class ScriptedGateway {
 public:
  explicit ScriptedGateway(std::vector<std::pair<std::string, std::string>> script)
      : script_(std::move(script)) {
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
    path_ = name;
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readSome(); });
  }
  ~ScriptedGateway() {
    notifier_.reset();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  bool ok() const { return master_ >= 0; }
  const std::string& path() const { return path_; }
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  void readSome() {
    char buffer[256];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      notifier_->setEnabled(false);
      return;
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
    for (const auto& [query, answer] : script_) {
      const std::size_t at = pending_.find(query);
      if (at == std::string::npos) continue;
      requests_.push_back(query);
      pending_.erase(0, at + query.size());
      if (::write(master_, answer.data(), answer.size()) < 0) notifier_->setEnabled(false);
    }
  }

  std::vector<std::pair<std::string, std::string>> script_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string pending_;
  std::vector<std::string> requests_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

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
  ScriptedGateway gateway({{"QQQ#QX#", kSystemReply}, {"QQQ#QQ0#", kChannelReply}});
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

  EXPECT_EQ(gateway.requests(), (std::vector<std::string>{"QQQ#QX#", "QQQ#QQ0#"}));
  EXPECT_EQ(form->Request.PendingRequest, request::kChannelQuery);
  EXPECT_TRUE(messages.entries.empty()) << messages.entries.front().text.toStdString();

  form->Button1->click();  // closed before the gateway's side goes away
  EXPECT_FALSE(form->SerialOpen);
}

}  // namespace
}  // namespace kv::test
