// The serial device vanishes while the window holds it open: the far end of a pseudo-terminal
// closes, or the gateway simulator behind it ends. The window shows the port closed, says so
// once, and opens the next device as if nothing had happened.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <utility>

#include "faults/real_window.h"
#include "support/pty_peer.h"
#include "support/qt_print.h"
#include "support/sim_process.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

// What the window is doing when the device goes.
enum class Moment { Idle, RequestUnanswered, ReplyBeingTakenIn };

struct VanishCase {
  const char* name;
  Moment moment;
  // The boxes after the loss box, in order.
  QStringList laterMessages;
};

// Parameters show by name in test output.
void PrintTo(const VanishCase& c, std::ostream* os) { *os << c.name; }

class FarEndCloses : public ::testing::TestWithParam<VanishCase> {
 protected:
  RealWindow w;
};

// Calls back when the window logs a received chunk, i.e. just before its intake starts.
class OnReceived : public TrafficLog::Listener {
 public:
  OnReceived(TrafficLog& log, std::function<void()> action)
      : log_(log), action_(std::move(action)) {
    log_.addListener(this);
  }
  ~OnReceived() override { log_.removeListener(this); }
  void appended(const TrafficEntry& entry) override {
    if (entry.direction == Direction::Received && action_) std::exchange(action_, nullptr)();
  }

 private:
  TrafficLog& log_;
  std::function<void()> action_;
};

TEST_P(FarEndCloses, PortIsShownClosedOnceAndTheNextDeviceWorks) {
  const VanishCase& c = GetParam();
  auto gateway = std::make_unique<PtyPeer>(
      c.moment == Moment::ReplyBeingTakenIn ? AnswerLinkChecks() : PtyPeer::Script());
  ASSERT_TRUE(gateway->ok());
  const QString path = QString::fromStdString(gateway->path());
  ASSERT_TRUE(w.openSerial(gateway->path()));
  gateway->releaseSlave();  // only the window holds the device now

  std::unique_ptr<OnReceived> hangUpOnReply;
  switch (c.moment) {
    case Moment::Idle: gateway->hangUp(); break;
    case Moment::RequestUnanswered:
      w.form->Button6->click();
      ASSERT_TRUE(WaitUntil([&] { return gateway->received() == kLinkCheckFrame; }, kWaitMs));
      gateway->hangUp();
      break;
    case Moment::ReplyBeingTakenIn:
      // The reply has been read whole; the device goes while the window waits to take it in.
      hangUpOnReply = std::make_unique<OnReceived>(w.log, [&] { gateway->hangUp(); });
      w.form->Button23->setEnabled(false);  // enabled again by a good link-check reply
      w.form->Button6->click();
      break;
  }

  ASSERT_TRUE(WaitUntil([&] { return !w.form->SerialOpen; }, kWaitMs));
  EXPECT_EQ(w.form->Button1->text(), "open");
  EXPECT_FALSE(w.serial.isOpen());
  ASSERT_FALSE(w.messages.entries.empty());
  EXPECT_EQ(w.messages.entries.front().kind, RecordingMessageSink::Kind::Message);
  EXPECT_TRUE(w.messages.entries.front().text.contains(path))
      << w.messages.entries.front().text.toStdString();

  ASSERT_TRUE(WaitUntil([&] { return w.settled(); }, kWaitMs));
  RunEventsFor(300);  // the loss is told once, without spinning on the dead device
  QStringList later = Boxes(w.messages);
  later.removeFirst();
  EXPECT_EQ(later, c.laterMessages);
  if (c.moment == Moment::ReplyBeingTakenIn) {
    EXPECT_TRUE(w.form->Button23->isEnabled()) << "the reply read before the loss is decoded";
    EXPECT_EQ(w.form->Request.RxText, kGoodLinkReply);
  }

  w.messages.clear();
  PtyPeer replacement(AnswerLinkChecks());
  ASSERT_TRUE(replacement.ok());
  ASSERT_TRUE(w.openSerial(replacement.path()));
  EXPECT_TRUE(w.linkCheckSucceeds());
  EXPECT_EQ(Boxes(w.messages), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Moments, FarEndCloses,
                         ::testing::Values(VanishCase{"Idle", Moment::Idle, {}},
                                           // The unanswered link check still ends in its time-out.
                                           VanishCase{"RequestUnanswered",
                                                      Moment::RequestUnanswered,
                                                      {QString("message: ") + kLinkTimeout}},
                                           VanishCase{
                                               "ReplyBeingTakenIn", Moment::ReplyBeingTakenIn, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The simulator ends while the window holds its pseudo-terminal ----------------------------

enum class Ending { Terminated, Killed };

class SimulatorEnds : public ::testing::TestWithParam<Ending> {
 protected:
  RealWindow w;
};

TEST_P(SimulatorEnds, PortIsShownClosedOnceAndOpensAgainOnTheRestartedSimulator) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The name the technician typed: the simulator's link to its pseudo-terminal.
  const QString port = dir.filePath("ttyGateway");
  const QStringList options{"--no-tcp", "--pty-link", port};
  {
    SimProcess sim;
    ASSERT_TRUE(sim.start(options)) << sim.error();
    ASSERT_TRUE(w.openSerial(port.toStdString()));
    ASSERT_TRUE(w.linkCheckSucceeds());

    ASSERT_TRUE(GetParam() == Ending::Terminated ? sim.terminate() : sim.kill());
    ASSERT_TRUE(WaitUntil([&] { return !w.form->SerialOpen; }, kWaitMs));
  }
  EXPECT_EQ(w.form->Button1->text(), "open");
  RunEventsFor(300);
  ASSERT_EQ(w.messages.entries.size(), 1u) << Boxes(w.messages).join('|').toStdString();
  EXPECT_EQ(w.messages.entries.front().kind, RecordingMessageSink::Kind::Message);
  EXPECT_TRUE(w.messages.entries.front().text.contains(port))
      << w.messages.entries.front().text.toStdString();

  w.messages.clear();
  SimProcess restarted;
  ASSERT_TRUE(restarted.start(options)) << restarted.error();
  w.form->Button1->click();  // the same name, opened again
  ASSERT_TRUE(w.form->SerialOpen) << Boxes(w.messages).join('|').toStdString();
  EXPECT_EQ(w.form->Button1->text(), "close");
  EXPECT_TRUE(w.linkCheckSucceeds());
  EXPECT_EQ(Boxes(w.messages), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Endings, SimulatorEnds,
                         ::testing::Values(Ending::Terminated, Ending::Killed),
                         [](const auto& info) {
                           return std::string(info.param == Ending::Terminated ? "Terminated"
                                                                               : "Killed");
                         });

}  // namespace
}  // namespace kv::test
