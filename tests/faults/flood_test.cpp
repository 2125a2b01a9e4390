// A gateway that answers the system query by pouring random bytes into the link, 1 MiB at once
// or 4 KiB every 5 ms for a second, on the serial device and on TCP: the window's thread keeps
// running, what it stores stays within its limits, the process does not balloon, what the
// operator typed stays as it was, every byte is taken in as it came, and the next link check
// is answered.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <random>

#include "faults/real_window.h"
#include "faults/tcp_peer.h"
#include "faults/window_watch.h"
#include "clock/read_gap_chunker.h"
#include "link/request_state.h"
#include "support/pty_peer.h"
#include "support/qt_print.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

constexpr std::size_t kBurstBytes = 1u << 20;
constexpr std::size_t kPieceBytes = 4096;
constexpr int kPieceEveryMs = 5;
constexpr int kStreamMs = 1000;
constexpr int kMaxPieces = kStreamMs / kPieceEveryMs;
constexpr std::int64_t kRssGrowthLimitKiB = 64 * 1024;
constexpr qint64 kLongestGapLimitMs = 1000;

enum class Link { Serial, Tcp };
enum class Shape { Burst, Stream };

struct FloodCase {
  const char* name;
  Link link;
  Shape shape;
};

// Parameters show by name in test output.
void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }

// Random bytes without ':'. Every record key of the replies ends in ':', so the decoders run
// their searches over the flood but can find nothing to put into the operator's fields.
std::string RandomBytes(std::mt19937& random, std::size_t n) {
  std::string bytes(n, '\0');
  for (char& c : bytes) {
    do c = static_cast<char>(random() & 0xFF);
    while (c == ':');
  }
  return bytes;
}

// Sends the flood through `sink`: all at once, or piece by piece on a timer, bounded in pieces
// and in time. Remembers every byte it sent.
class FloodPump {
 public:
  FloodPump(Shape shape, std::function<void(const std::string&)> sink)
      : shape_(shape), sink_(std::move(sink)) {
    timer_.setInterval(kPieceEveryMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { piece(); });
  }
  void start() {
    if (shape_ == Shape::Burst) {
      push(RandomBytes(random_, kBurstBytes));
      finished_ = true;
      return;
    }
    running_.start();
    timer_.start();
  }
  bool finished() const { return finished_; }
  const std::string& sent() const { return sent_; }

 private:
  void piece() {
    push(RandomBytes(random_, kPieceBytes));
    if (++pieces_ >= kMaxPieces || running_.elapsed() >= kStreamMs) {
      timer_.stop();
      finished_ = true;
    }
  }
  void push(const std::string& bytes) {
    sent_ += bytes;
    sink_(bytes);
  }

  Shape shape_;
  std::function<void(const std::string&)> sink_;
  std::mt19937 random_{20240611};
  QTimer timer_;
  QElapsedTimer running_;
  int pieces_ = 0;
  bool finished_ = false;
  std::string sent_;
};

class Flood : public ::testing::TestWithParam<FloodCase> {
 protected:
  RealWindow w;
};

TEST_P(Flood, WindowKeepsRunningWithinItsLimitsAndAnswersAfterwards) {
  const FloodCase& c = GetParam();
  const bool serial = c.link == Link::Serial;
  PtyPeer pty(AnswerLinkChecks());
  TcpPeer server(AnswerLinkChecksOverTcp());
  if (serial) {
    ASSERT_TRUE(w.openSerial(pty.path()));
  } else {
    ASSERT_TRUE(w.connectTcp(server.port()));
    ASSERT_TRUE(WaitUntil([&] { return server.latest() != nullptr; }, kWaitMs));
  }
  FloodPump pump(c.shape, [&](const std::string& bytes) {
    if (serial) {
      pty.send(bytes);
    } else if (QTcpSocket* socket = server.latest()) {
      socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
  });

  // What the operator typed before the flood, and types while it pours in.
  QTest::keyClicks(w.form->Edit14, "017");
  QTest::keyClicks(w.form->Edit10, "02 80 00 00");
  // The flood comes as the system query's reply, so each intake goes to its decoder.
  w.form->Button23->click();
  std::size_t longestText = 0;
  std::size_t longestBytes = 0;
  const std::int64_t rssBefore = ResidentKiB();
  std::int64_t rssPeak = rssBefore;
  int beat = 0;
  Heartbeat heartbeat([&] {
    longestText = std::max(longestText, w.form->Request.RxText.size());
    longestBytes = std::max(longestBytes, w.form->Request.RxBytes.size());
    if (beat % 20 == 0) rssPeak = std::max(rssPeak, ResidentKiB());
    if (++beat == 50) QTest::keyClicks(w.form->Edit10, " 01");
  });
  heartbeat.start();
  pump.start();

  const int floodMs = 40000;  // generous: a TCP intake takes at most 64 KiB every 500 ms
  ASSERT_TRUE(WaitUntil([&] { return pump.finished() && w.receivedBytes() >= pump.sent().size(); },
                        floodMs))
      << w.receivedBytes() << " of " << pump.sent().size() << " bytes taken in";
  if (serial) {
    RunEventsFor(1000);  // serial chunks are taken in 300 ms apart: watch a second of that too
  } else {
    ASSERT_TRUE(WaitUntil([&] { return w.settled(); }, floodMs));
  }
  heartbeat.stop();

  EXPECT_GE(heartbeat.beats() * 100, heartbeat.runningMs()) << "at least one beat per 100 ms";
  EXPECT_LE(heartbeat.longestGapMs(), kLongestGapLimitMs);
  EXPECT_LE(longestText, serial ? kSerialTextLimit : kTcpIntakeLimit);
  EXPECT_LE(longestBytes, serial ? kChunkLimit : kTcpIntakeLimit);
  std::string arrived;
  for (const TrafficEntry* entry : w.receivedEntries()) {
    EXPECT_LE(entry->bytes.size(), serial ? kChunkLimit : kTcpIntakeLimit);
    arrived += entry->bytes;
  }
  EXPECT_TRUE(arrived == pump.sent()) << "taken in " << arrived.size() << " bytes of "
                                      << pump.sent().size() << ", in order and unchanged";
  EXPECT_LE(w.form->Memo10->toPlainText().size(),
            qsizetype(serial ? kSerialTextLimit : kTcpIntakeLimit));
  ASSERT_GT(rssBefore, 0);
  EXPECT_LT(rssPeak - rssBefore, kRssGrowthLimitKiB) << "KiB grown during the flood";
  EXPECT_EQ(w.form->Edit14->text(), "017");
  EXPECT_EQ(w.form->Edit18->text(), "017") << "mirrors Edit14";
  EXPECT_EQ(w.form->Edit10->text(), "02 80 00 00 01");
  EXPECT_EQ(Boxes(w.messages), QStringList()) << "neither a time-out nor a decoded field";

  if (!serial) {
    EXPECT_TRUE(w.linkCheckSucceeds());
    EXPECT_EQ(Boxes(w.messages), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(Floods, Flood,
                         ::testing::Values(FloodCase{"SerialBurst", Link::Serial, Shape::Burst},
                                           FloodCase{"SerialStream", Link::Serial, Shape::Stream},
                                           FloodCase{"TcpBurst", Link::Tcp, Shape::Burst},
                                           FloodCase{"TcpStream", Link::Tcp, Shape::Stream}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SerialFlood, NextLinkCheckIsAnsweredSoonAfterTheFlood) {
  RealWindow w;
  PtyPeer pty(AnswerLinkChecks());
  ASSERT_TRUE(w.openSerial(pty.path()));
  std::mt19937 random(7);
  pty.send(RandomBytes(random, kBurstBytes));
  ASSERT_TRUE(WaitUntil([&] { return w.receivedBytes() >= kBurstBytes; }, kWaitMs));
  EXPECT_TRUE(w.linkCheckSucceeds());
}

}  // namespace
}  // namespace kv::test
