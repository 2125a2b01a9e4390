// TCP peers that fail the window while it waits for the system query's reply: the connection
// is refused, accepted but never answered, or reset before or in the middle of the reply. The
// window shows the link's state in Label146, ends the request in its time-out when nothing
// came, shows what did come, and connects to a good gateway afterwards.
#include <gtest/gtest.h>

#include <QTimer>
#include <cerrno>

#include "faults/real_window.h"
#include "faults/tcp_peer.h"
#include "support/qt_print.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

constexpr const char* kSystemQuery = "QQQ#QX#";
constexpr const char* kHalfSystemReply = "QX#BA1:41#MD:1#";  // of "QX#BA1:41#MD:1#ADR:012#JTM:050#"

enum class PeerFault { Refuses, NeverAnswers, ResetsBeforeReplying, ResetsMidReply };

struct TcpFaultCase {
  const char* name;
  PeerFault fault;
  QString status;     // Label146 once the fault has played out
  QStringList boxes;  // in the order shown
  QString memo;       // the receive display
};

// Parameters show by name in test output.
void PrintTo(const TcpFaultCase& c, std::ostream* os) { *os << c.name; }

class FailingTcpPeer : public ::testing::TestWithParam<TcpFaultCase> {
 protected:
  RealWindow w;
};

// Answers the system query with `before` and then resets the connection, a little later, as
// a gateway that dies while it replies.
TcpPeer::Script ResetAfter(std::string before) {
  return [before](QTcpSocket& socket, std::string& unconsumed) {
    if (unconsumed.find(kSystemQuery) == std::string::npos) return;
    unconsumed.clear();
    if (!before.empty()) socket.write(before.data(), static_cast<qint64>(before.size()));
    socket.flush();
    QTimer::singleShot(50, &socket, [&socket] { TcpPeer::Reset(socket); });
  };
}

TEST_P(FailingTcpPeer, StatusTimeoutAndALaterGoodConnection) {
  const TcpFaultCase& c = GetParam();
  TcpPeer failing(c.fault == PeerFault::ResetsBeforeReplying ? ResetAfter("")
                  : c.fault == PeerFault::ResetsMidReply     ? ResetAfter(kHalfSystemReply)
                                                             : TcpPeer::Script());
  w.form->Label68->setText("stale");  // a query time-out empties it
  if (c.fault == PeerFault::Refuses) {
    w.startConnecting(ClosedLoopbackPort());
    ASSERT_TRUE(WaitUntil([&] { return !w.messages.errors().isEmpty(); }, kWaitMs));
  } else {
    ASSERT_TRUE(w.connectTcp(failing.port()));
  }

  w.form->Button23->click();
  ASSERT_TRUE(WaitUntil(
      [&] { return w.settled() && w.messages.entries.size() >= std::size_t(c.boxes.size()); },
      kWaitMs));
  ASSERT_TRUE(WaitUntil([&] { return w.form->Label146->text() == c.status; }, kWaitMs))
      << w.form->Label146->text().toStdString();
  EXPECT_EQ(Boxes(w.messages), c.boxes);
  EXPECT_EQ(w.form->Memo10->toPlainText(), c.memo);
  const bool timedOut = c.boxes.contains(QString("message: ") + kQueryTimeout);
  EXPECT_EQ(w.form->Label68->text(), timedOut ? "" : "stale");
  EXPECT_EQ(w.tcp.active(), c.fault == PeerFault::NeverAnswers);
  if (c.fault == PeerFault::ResetsMidReply) {
    EXPECT_EQ(w.form->ComboBox8->ItemIndex(), 4) << "what arrived is decoded";
    EXPECT_EQ(w.form->ComboBox7->ItemIndex(), 1);
  }

  // The technician gives up on this gateway and connects to a good one.
  w.messages.clear();
  w.form->Button11->click();
  EXPECT_EQ(w.form->Label146->text(), "disconnected state");
  TcpPeer good(AnswerLinkChecksOverTcp());
  ASSERT_TRUE(w.connectTcp(good.port()));
  EXPECT_TRUE(w.linkCheckSucceeds());
  EXPECT_EQ(Boxes(w.messages), QStringList());
}

const QString kTimeoutBox = QString("message: ") + kQueryTimeout;

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingTcpPeer,
    ::testing::Values(
        // Nothing was sent on the refused link: the query runs into its time-out.
        TcpFaultCase{
            "Refuses",
            PeerFault::Refuses,
            "connection failed",
            {QString("error: Asynchronous socket error %1.").arg(ECONNREFUSED), kTimeoutBox},
            ""},
        TcpFaultCase{"NeverAnswers", PeerFault::NeverAnswers, "connected", {kTimeoutBox}, ""},
        TcpFaultCase{"ResetsBeforeReplying",
                     PeerFault::ResetsBeforeReplying,
                     "already disconnected",
                     {kTimeoutBox},
                     ""},
        // Half a reply is a reply: shown, decoded as far as it goes, no time-out.
        TcpFaultCase{"ResetsMidReply",
                     PeerFault::ResetsMidReply,
                     "already disconnected",
                     {},
                     kHalfSystemReply}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::test
