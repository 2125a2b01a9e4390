// The window end to end over real links on the real clock: a pseudo-terminal with a scripted
// gateway on its far side, and a TCP server on 127.0.0.1. Waits are bounded polls.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <string>

#include "app/form.h"
#include "link/qt_clock.h"
#include "link/qt_serial_link.h"
#include "link/qt_tcp_client.h"
#include "support/form_fixture.h"
#include "support/gateway_texts.h"
#include "support/pty_peer.h"
#include "support/recording_sinks.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

// The gateway behind a TCP server on 127.0.0.1: answers link checks, can hang up.
class TcpGateway {
 public:
  // Listening on port 0 lets the system choose a free port, which port() reads back; a failed
  // listen leaves it 0. Received bytes accumulate in received_ across readyRead calls, so a
  // link-check frame split over several reads is still found. The buffer is then cleared and one
  // good reply is written.
  TcpGateway() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // Drains every pending connection. peer_ ends as the last one accepted.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        peer_ = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
          received_ += socket->readAll().toStdString();
          if (received_.find(kLinkCheckFrame) != std::string::npos) {
            received_.clear();
            socket->write(kGoodLinkReply);
          }
        });
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }
  bool hasPeer() const { return peer_ != nullptr; }
  // Disconnects only the last accepted peer; with no peer it does nothing.
  void hangUp() {
    if (peer_) peer_->disconnectFromHost();
  }

 private:
  QTcpServer server_;
  QTcpSocket* peer_ = nullptr;
  // One buffer is shared by all accepted sockets.
  std::string received_;
};

class E2eLinkTest : public ::testing::Test {
 protected:
  // Real clock, serial link and TCP client, so waits in these tests take real time. The Qt
  // application must exist before the form's widgets are built.
  E2eLinkTest() {
    EnsureQtApplication();
    form = std::make_unique<TForm1>(
        FormDeps{clock, serial, tcp, messages, launcher, QString("/opt/kv730r"), '.'});
    form->Edit2->setText("127.0.0.1");  // never the window's default address
  }

  // The change handler is called explicitly after the index is set, so the window switches to the
  // link at that position.
  void selectLink(int position) {
    form->ComboBox2->SetItemIndex(position);
    form->ComboBox2Change();
  }
  // Position 1 is the link that uses the address in Edit2 and the port in Edit34. Button8 starts
  // the connection, which completes asynchronously.
  void connectTo(quint16 port) {
    selectLink(1);
    form->Edit2->setText("127.0.0.1");
    form->Edit34->setText(QString::number(port));
    form->Button8->click();
  }
  // The link check from the button to its decoded reply.
  void runLinkCheck() {
    form->Button23->setEnabled(false);  // enabled again only by a good link-check reply
    form->Button6->click();
    EXPECT_EQ(form->Edit8->text(), kLinkCheckFrame);
    // WaitUntil polls with a bound. On failure the reply display is printed to show what arrived.
    ASSERT_TRUE(WaitUntil([&] { return form->Button23->isEnabled(); }))
        << "memo: " << form->Memo10->toPlainText().toStdString();
    EXPECT_EQ(form->Request.RxText, kGoodLinkReply);
    // The decoded reply ends in a line break.
    EXPECT_EQ(form->Memo10->toPlainText().toStdString(), "QV:KV730-R 1.0\n");  // a line break
    // After a good reply, no request is pending, no time-out kind is kept and no message was
    // shown.
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
    EXPECT_EQ(form->Request.TimeoutKind, Timeout::None);
    EXPECT_TRUE(messages.entries.empty());
  }

  QtClock clock;
  QtSerialLink serial{clock};
  QtTcpClient tcp;
  RecordingMessageSink messages;
  RecordingLauncher launcher;
  std::unique_ptr<TForm1> form;
};

TEST_F(E2eLinkTest, LinkCheckOverASerialDevice) {
  // The far end of the pseudo-terminal answers link checks like a gateway.
  PtyPeer gateway(AnswerLinkChecks());
  ASSERT_TRUE(gateway.ok());
  form->SPREALCOM->SetText(QString::fromStdString(gateway.path()));
  form->Button1->click();
  ASSERT_TRUE(messages.errors().isEmpty()) << messages.errors().join('|').toStdString();
  ASSERT_TRUE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "close");

  runLinkCheck();
  // The peer received exactly one link-check frame and nothing else.
  EXPECT_EQ(gateway.received(), kLinkCheckFrame);

  form->Button1->click();
  EXPECT_FALSE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "open");
}

TEST_F(E2eLinkTest, SerialDeviceThatGoesAwayIsShownClosedAndOpensAgain) {
  auto gateway = std::make_unique<PtyPeer>(AnswerLinkChecks());
  ASSERT_TRUE(gateway->ok());
  form->SPREALCOM->SetText(QString::fromStdString(gateway->path()));
  form->Button1->click();
  ASSERT_TRUE(form->SerialOpen);
  // Releasing the slave side and hanging up makes the device vanish under the open port.
  gateway->releaseSlave();
  gateway->hangUp();
  ASSERT_TRUE(WaitUntil([&] { return !form->SerialOpen; }));
  EXPECT_EQ(form->Button1->text(), "open");
  // Exactly one message, and it names the lost device's path.
  ASSERT_EQ(messages.messages().size(), 1);
  EXPECT_TRUE(messages.messages().front().contains(QString::fromStdString(gateway->path())));
  RunEventsFor(300);  // the loss is reported once, without spinning
  EXPECT_EQ(messages.entries.size(), 1u);

  // A new device opened after the loss must carry a full link check.
  messages.clear();
  PtyPeer replacement(AnswerLinkChecks());
  ASSERT_TRUE(replacement.ok());
  form->SPREALCOM->SetText(QString::fromStdString(replacement.path()));
  form->Button1->click();
  ASSERT_TRUE(form->SerialOpen);
  runLinkCheck();
}

TEST_F(E2eLinkTest, MissingSerialDeviceShowsTheOpenError) {
  // A path that does not exist, so opening fails.
  form->SPREALCOM->SetText("/dev/kv730r-no-such-port");
  form->Button1->click();
  EXPECT_EQ(messages.errors(), QStringList{"Error opening serial port."});
  EXPECT_FALSE(form->SerialOpen);
  EXPECT_EQ(form->Button1->text(), "Open");
}

TEST_F(E2eLinkTest, LinkCheckOverTcpThenTheGatewayHangsUp) {
  TcpGateway gateway;
  ASSERT_NE(gateway.port(), 0);
  connectTo(gateway.port());
  // Connecting is asynchronous, so the label is polled until it reads "connected".
  ASSERT_TRUE(WaitUntil([&] { return form->Label146->text() == "connected"; }))
      << form->Label146->text().toStdString();

  runLinkCheck();

  gateway.hangUp();
  // A hang-up from the gateway's side is shown as "already disconnected" without an error box.
  ASSERT_TRUE(WaitUntil([&] { return form->Label146->text() == "already disconnected"; }))
      << form->Label146->text().toStdString();
  EXPECT_FALSE(tcp.active());
  EXPECT_TRUE(messages.errors().isEmpty());
}

TEST_F(E2eLinkTest, OperatorDisconnectsAndConnectsAgain) {
  TcpGateway gateway;
  connectTo(gateway.port());
  ASSERT_TRUE(WaitUntil([&] { return form->Label146->text() == "connected"; }));
  // Button11 is the operator's disconnect. The label must still read the same after 200 ms of
  // events, so nothing changes it afterwards.
  form->Button11->click();
  EXPECT_EQ(form->Label146->text(), "disconnected state");
  EXPECT_FALSE(tcp.active());
  RunEventsFor(200);
  EXPECT_EQ(form->Label146->text(), "disconnected state");

  form->Button8->click();
  ASSERT_TRUE(WaitUntil([&] { return form->Label146->text() == "connected"; }));
  EXPECT_TRUE(messages.entries.empty());
}

TEST_F(E2eLinkTest, RefusedConnectionShowsTheSocketError) {
  quint16 closedPort = 0;
  {
    // The probe takes a free port and is destroyed at the end of the block, so connecting there is
    // refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }  // nothing listens there any more
  connectTo(closedPort);
  ASSERT_TRUE(WaitUntil([&] { return !messages.errors().isEmpty(); }));
  EXPECT_EQ(form->Label146->text(), "connection failed");
  EXPECT_EQ(messages.errors(),
            QStringList{QString("Asynchronous socket error %1.").arg(ECONNREFUSED)});
  EXPECT_FALSE(tcp.active());
}

}  // namespace
}  // namespace kv::test
