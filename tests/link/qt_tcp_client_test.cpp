// The TCP client against a server of the test's own on 127.0.0.1.
#include "link/qt_tcp_client.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "event_wait.h"
#include "link/errors.h"
#include "link/request_state.h"

namespace kv {
namespace {

using test::RunEventsFor;
using test::WaitUntil;

// Fills n bytes with byte i = (7i + i/251) mod 256. The i/251 term shifts the sequence after each
// 251 bytes, so it does not simply repeat every 256 bytes. For example, byte 251 is (1757 + 1) mod
// 256 = 222, not 221.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return s;
}

class QtTcpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, and serverPort() hands it to the client.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    client.onConnecting = [this] { events.push_back("connecting"); };
    client.onConnect = [this] { events.push_back("connect"); };
    client.onDisconnect = [this] { events.push_back("disconnect"); };
    client.onRead = [this] { events.push_back("read"); };
    client.onError = [this](int code) { errors.push_back(code); };
  }

  // Connects to the test's server and returns the server's side of the connection.
  QTcpSocket* connectClient() {
    // Waits for both the client's connected state and the server's pending connection, since
    // either may come first. A null peer comes back when the wait runs out.
    client.setAddress("127.0.0.1");
    client.setPort(server.serverPort());
    client.setActive(true);
    EXPECT_TRUE(WaitUntil([&] { return client.connected() && server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    EXPECT_NE(peer, nullptr);
    return peer;
  }
  int count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  // Collects everything the peer has received until n bytes are in or 10 s pass, and returns
  // whatever came either way.
  std::string readAtPeer(QTcpSocket* peer, std::size_t n) {
    std::string got;
    WaitUntil(
        [&] {
          got += peer->readAll().toStdString();
          return got.size() >= n;
        },
        10000);
    return got;
  }

  QTcpServer server;
  QtTcpClient client;
  std::vector<std::string> events;
  std::vector<int> errors;
};

TEST_F(QtTcpClientTest, ConnectsReportingConnectingAtOnceAndConnectLater) {
  client.setAddress("127.0.0.1");
  client.setPort(server.serverPort());
  client.setActive(true);
  // The connecting event fires inside setActive itself; connect follows only once the event loop
  // has run.
  EXPECT_EQ(events, std::vector<std::string>{"connecting"});
  EXPECT_TRUE(client.active());
  EXPECT_FALSE(client.connected());
  ASSERT_TRUE(WaitUntil([&] { return client.connected(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"connecting", "connect"}));
  EXPECT_TRUE(errors.empty());
  client.setActive(true);  // already active: nothing happens
  RunEventsFor(50);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(QtTcpClientTest, SendsAndReceivesAnyBytes) {
  QTcpSocket* peer = connectClient();
  ASSERT_NE(peer, nullptr);
  const std::string frame("PPPPPP#VAR#\x00\xff", 13);
  client.sendText(frame);
  client.sendBuf(std::string("\x00\x01\x00\x00\x00\x06\x01\x03\x00\x00\x00\x01", 12));
  // 25 = 13 + 12: text and binary sends share one byte stream and arrive in order, NUL and 0xFF
  // included.
  EXPECT_EQ(readAtPeer(peer, 25),
            frame + std::string("\x00\x01\x00\x00\x00\x06\x01\x03\x00\x00\x00\x01", 12));

  EXPECT_EQ(count("read"), 0) << "no read event without data";
  const std::string reply("QV:1.0\x00\x80", 8);
  peer->write(reply.data(), static_cast<qint64>(reply.size()));
  // All eight bytes must be waiting before the single receiveText call, so that call can take them
  // whole.
  ASSERT_TRUE(WaitUntil([&] { return client.bytesAvailable() == reply.size(); }));
  ASSERT_TRUE(WaitUntil([&] { return count("read") > 0; }));
  EXPECT_EQ(client.receiveText(kTcpIntakeLimit), reply);
  EXPECT_EQ(client.bytesAvailable(), 0u);
  const int reads = count("read");
  RunEventsFor(100);
  // Once the buffer is drained, no further read events come.
  EXPECT_EQ(count("read"), reads) << "read events only while bytes wait";
}

TEST_F(QtTcpClientTest, PeerClosingReportsOneDisconnectEvenWhenTheHandlerDeactivates) {
  // The handler deactivating the client from inside onDisconnect must not bring a second
  // disconnect event.
  client.onDisconnect = [this] {
    events.push_back("disconnect");
    client.setActive(false);  // what the window's handler does
  };
  QTcpSocket* peer = connectClient();
  ASSERT_NE(peer, nullptr);
  peer->write("bye");
  peer->disconnectFromHost();
  ASSERT_TRUE(WaitUntil([&] { return count("disconnect") > 0; }));
  RunEventsFor(200);
  EXPECT_EQ(count("disconnect"), 1);
  EXPECT_FALSE(client.active());
  EXPECT_FALSE(client.connected());
  EXPECT_TRUE(errors.empty()) << "a peer that closes is no error";
  EXPECT_EQ(client.receiveText(100), "bye") << "what came before the close stays readable";

  // A new connect starts over.
  events.clear();
  QTcpSocket* again = connectClient();
  ASSERT_NE(again, nullptr);
  // After a peer close, the client starts over with the same connecting-then-connect pair.
  EXPECT_EQ(events, (std::vector<std::string>{"connecting", "connect"}));
}

TEST_F(QtTcpClientTest, OperatorDisconnectReportsBeforeItReturnsAndOnlyOnce) {
  QTcpSocket* peer = connectClient();
  ASSERT_NE(peer, nullptr);
  client.sendText("last words");
  client.setActive(false);
  // The disconnect event is already recorded when setActive(false) returns, before the event loop
  // runs.
  EXPECT_EQ(events.back(), "disconnect");
  EXPECT_FALSE(client.active());
  EXPECT_FALSE(client.connected());
  client.sendText("dropped");  // not connected: nothing happens
  EXPECT_EQ(readAtPeer(peer, 10), "last words") << "what was queued is still sent";
  ASSERT_TRUE(WaitUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
  RunEventsFor(100);
  EXPECT_EQ(count("disconnect"), 1);
  client.setActive(false);  // already inactive: nothing happens
  EXPECT_EQ(count("disconnect"), 1);
}

TEST_F(QtTcpClientTest, DisconnectWhileStillConnectingIsReportedToo) {
  client.setAddress("127.0.0.1");
  client.setPort(server.serverPort());
  client.setActive(true);
  client.setActive(false);
  // Abandoning an attempt before it connects still pairs connecting with disconnect, and raises no
  // error.
  EXPECT_EQ(events, (std::vector<std::string>{"connecting", "disconnect"}));
  RunEventsFor(100);
  EXPECT_EQ(events.size(), 2u) << "nothing of the abandoned attempt comes later";
  EXPECT_TRUE(errors.empty());
}

TEST_F(QtTcpClientTest, RefusedConnectionReportsTheSystemErrorAndLeavesItInactive) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();

  client.setAddress("127.0.0.1");
  client.setPort(port);
  client.setActive(true);
  ASSERT_TRUE(WaitUntil([&] { return !errors.empty(); }));
  // The system's own number: Winsock's on Windows, errno's elsewhere.
#if defined(_WIN32)
  EXPECT_EQ(errors, std::vector<int>{10061});
#else
  EXPECT_EQ(errors, std::vector<int>{ECONNREFUSED});
#endif
  // The failed attempt leaves the client inactive and raises no disconnect event, since no
  // connection was ever made.
  EXPECT_FALSE(client.active());
  EXPECT_FALSE(client.connected());
  EXPECT_EQ(count("disconnect"), 0);

  // Starting over, with a port that listens, works.
  client.setPort(server.serverPort());
  // Now that the client is inactive again, the port may be changed and a new attempt made.
  client.setActive(true);
  ASSERT_TRUE(WaitUntil([&] { return client.connected(); }));
}

TEST_F(QtTcpClientTest, ValuesCannotChangeWhileActiveButMayBeSetUnchanged) {
  ASSERT_NE(connectClient(), nullptr);
  // Returns the SocketError's text, or accepted when the change goes through.
  const auto refused = [](auto&& change) {
    try {
      change();
    } catch (const SocketError& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  EXPECT_EQ(refused([&] { client.setAddress("127.0.0.2"); }),
            "Can't change value while socket is active");
  EXPECT_EQ(refused([&] { client.setPort(client.port() + 1); }),
            "Can't change value while socket is active");
  // Setting a value equal to the current one is accepted while active.
  EXPECT_EQ(refused([&] { client.setAddress("127.0.0.1"); }), "accepted");
  EXPECT_EQ(refused([&] { client.setPort(server.serverPort()); }), "accepted");
  EXPECT_EQ(client.address(), "127.0.0.1");
  EXPECT_EQ(client.port(), server.serverPort());

  client.setActive(false);
  // Once the client is inactive, any change is accepted.
  EXPECT_EQ(refused([&] { client.setPort(7000); }), "accepted");
  EXPECT_EQ(client.port(), 7000);
}

TEST_F(QtTcpClientTest, EmptyAddressIsRefusedBeforeConnecting) {
  client.setPort(server.serverPort());
  try {
    // An empty address is refused inside setActive, before any connecting event and without
    // leaving the client active.
    client.setActive(true);
    FAIL() << "connecting without an address";
  } catch (const SocketError& e) {
    EXPECT_STREQ(e.what(), "No address specified");
  }
  EXPECT_FALSE(client.active());
  EXPECT_TRUE(events.empty());
}

struct PieceCase {
  std::string name;
  std::size_t total;
  std::size_t max;          // what each read asks for
  bool peerCloses = false;  // right after sending
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class QtTcpClientPieces : public QtTcpClientTest,
                          public ::testing::WithParamInterface<PieceCase> {};

// Each read event takes one bounded piece; what is left brings another read event, also when
// no more data comes.
TEST_P(QtTcpClientPieces, LargeSendIsReadBackInBoundedPieces) {
  const auto [name, total, max, peerCloses] = GetParam();
  std::vector<std::size_t> pieces;
  std::size_t mostWaiting = 0;
  std::string got;
  // Records the most bytes ever waiting at a read event, then takes at most max of them. This lets
  // both the piece sizes and the client's buffering be checked.
  client.onRead = [&] {
    mostWaiting = std::max(mostWaiting, client.bytesAvailable());
    const std::string piece = client.receiveText(max);
    pieces.push_back(piece.size());
    got += piece;
  };
  QTcpSocket* peer = connectClient();
  ASSERT_NE(peer, nullptr);
  const std::string data = Pattern(total);
  peer->write(data.data(), static_cast<qint64>(data.size()));
  if (peerCloses) peer->disconnectFromHost();

  // The wait allows up to 20 s, for the 1 MiB case.
  ASSERT_TRUE(WaitUntil([&] { return got.size() >= total; }, 20000)) << got.size();
  // EXPECT_TRUE keeps a failure from printing both strings, which reach 1 MiB.
  EXPECT_TRUE(got == data);
  for (std::size_t size : pieces) {
    EXPECT_LE(size, max);
    EXPECT_GT(size, 0u);
  }
  // Even when 1 MiB is sent at once, no more than kTcpIntakeLimit bytes ever wait in the client.
  EXPECT_LE(mostWaiting, kTcpIntakeLimit) << "the client's own buffer is bounded";
}

// 10000 bytes in reads of 1000 take at least ten read events. 1 << 20 is 1048576 bytes, read in
// intake-sized pieces. In the last case the peer closes right after sending, so read events must
// go on draining after the disconnect.
INSTANTIATE_TEST_SUITE_P(Sizes, QtTcpClientPieces,
                         ::testing::Values(PieceCase{"SmallReads", 10000, 1000},
                                           PieceCase{"IntakeSizedReads", 1 << 20, kTcpIntakeLimit},
                                           PieceCase{"SmallReadsAfterThePeerClosed", 10000, 1000,
                                                     true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(QtTcpClientTest, LargeSendArrivesWhole) {
  QTcpSocket* peer = connectClient();
  ASSERT_NE(peer, nullptr);
  // 300000 bytes sent in one sendText call must reach the peer whole and in order.
  const std::string data = Pattern(300000);
  client.sendText(data);
  EXPECT_TRUE(readAtPeer(peer, data.size()) == data);
}

}  // namespace
}  // namespace kv
