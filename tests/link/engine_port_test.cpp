// The ports that lend a link to the exchange engine: on the fake links and the manual clock
// with the traffic log between port and link as in the window, and (on Linux, which has
// pseudo-terminals) the serial port once on a real pseudo-terminal.
#include "link/engine_port.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <optional>
#include <string>
#include <vector>

#include "event_wait.h"
#include "link/logging_links.h"
#include "clock/manual_clock.h"
#include "link/platform_serial_link.h"
#include "link/qt_clock.h"
#include "link/traffic_log.h"
#include "modbus/read_request.h"
#include "modbus/reply_length.h"
#include "support/fake_serial_link.h"
#include "support/fake_tcp_client.h"
#include "support/hex_bytes.h"

namespace kv {
namespace {

// The log's words for a frame come from the protocol libraries, which these tests leave out.
std::string AnyFrame(std::string_view) { return "frame"; }

using engine::Exchange;
using engine::ExchangeEngine;
using engine::ExchangeResult;
using engine::Job;
using engine::JobEnd;
using engine::JobReport;
using engine::Outcome;
using test::FromHex;
using test::WithModbusCrc;

const std::string kRtuFrame = modbus::RtuReadRequest(1, 0, 1);
// WithModbusCrc appends the checksum that RTU frames carry; the TCP reply has no CRC, as MODBUS
// TCP defines none.
const std::string kRtuReply = FromHex(WithModbusCrc("01 03 02 00 2A"));
const std::string kTcpFrame = modbus::TcpReadRequest(1, 0, 1);
const std::string kTcpReply = FromHex("00 01 00 00 00 05 01 03 02 00 2A");

// The length rule lets the engine end a reply at its last byte instead of waiting for the read
// gap, as the 40 ms elapsed in the first serial test shows.
Exchange Read(const std::string& frame, engine::LengthRule length) {
  Exchange e;
  e.name = "MODBUS read";
  e.frame = frame;
  e.length = std::move(length);
  return e;
}

// What the engine reports, and what reaches the link's owner.
struct Records {
  // One result per exchange, and the report when the job ends; strays come from the engine's
  // onStray handler.
  std::vector<ExchangeResult> results;
  std::optional<JobReport> report;
  std::vector<std::string> strays;
  // The owner* fields record what reaches the owner's handlers on the logged link, which stand for
  // the window's own handlers.
  std::vector<std::string> ownerChunks;
  std::vector<std::string> ownerLosses;
  int ownerReads = 0;
  int ownerDisconnects = 0;
  std::vector<int> ownerErrors;

  // A one-exchange job; its handlers capture this Records, so it must outlive the engine that may
  // still call them.
  Job job(const Exchange& exchange) {
    Job job;
    job.name = "read";
    job.next = engine::InOrder({exchange});
    job.onResult = [this](const ExchangeResult& r) { results.push_back(r); };
    job.onDone = [this](const JobReport& r) { report = r; };
    return job;
  }
};

// Keeps the bytes of each received log entry, one per logged chunk; on serial a whole chunk is
// logged only after its read gap.
std::vector<std::string> Received(const TrafficLog& log) {
  std::vector<std::string> bytes;
  for (const TrafficEntry& e : log.entries())
    if (e.direction == Direction::Received) bytes.push_back(e.bytes);
  return bytes;
}

std::vector<std::string> Sent(const TrafficLog& log) {
  std::vector<std::string> bytes;
  for (const TrafficEntry& e : log.entries())
    if (e.direction == Direction::Sent) bytes.push_back(e.bytes);
  return bytes;
}

// ---- Serial -------------------------------------------------------------------------------

class SerialEnginePortTest : public ::testing::Test {
 protected:
  // The owner's handlers go on the logged link before anything is attached, so the tests can see
  // whether the port keeps them or passes bytes on; the fake is opened so that writes are taken.
  void SetUp() override {
    logged.onReceive = [this](const std::string& chunk) { rec.ownerChunks.push_back(chunk); };
    logged.onLost = [this](const std::string& reason) { rec.ownerLosses.push_back(reason); };
    engine.onStray = [this](const std::string& bytes) { rec.strays.push_back(bytes); };
    fake.open(SerialSettings{"COM4"});
  }

  // Attaches and sends one RTU read at `clock.now()`.
  void startRead() {
    // Attaches before starting the job so that the engine's send goes over the lent link; runDue
    // performs the send scheduled for now.
    port.attach();
    ASSERT_TRUE(engine.start(rec.job(Read(kRtuFrame, modbus::RtuReplyLength))));
    clock.runDue();
    ASSERT_EQ(fake.writes, std::vector<std::string>{kRtuFrame});
  }

  ManualClock clock;
  // A fixed time text for the log's entries, so that entries depend only on the manual clock.
  TrafficLog log{clock, [] { return std::string("12:00:00.000"); }};
  test::FakeSerialLink fake{&clock};
  LoggingSerialLink logged{fake, log, AnyFrame};
  Records rec;  // first: a job stopped as the port goes still reports into it
  ExchangeEngine engine{clock};
  // The port is built last, over the engine and the logged link, so it is destroyed first while
  // they still exist.
  SerialEnginePort port{engine, logged, clock};
};

TEST_F(SerialEnginePortTest, TheEngineTakesTheReplyAtItsLastByteAndTheOwnerSeesNoneOfIt) {
  startRead();
  // The reply comes in two pieces, at 20 ms and at 40 ms; the length rule finds it complete with
  // the second piece, so elapsed is 40.
  clock.advance(20);
  fake.arrive(kRtuReply.substr(0, 3));
  clock.advance(20);
  fake.arrive(kRtuReply.substr(3));
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].outcome, Outcome::Good);
  EXPECT_EQ(rec.results[0].elapsed, 40);  // at the last byte, not after the read gap
  EXPECT_EQ(rec.results[0].reply, kRtuReply);

  clock.advance(500);  // the chunk follows after the gap: logged, kept from the owner
  // The log takes the whole reply as one chunk only after the gap has passed, while the engine
  // already had it.
  EXPECT_EQ(Sent(log), std::vector<std::string>{kRtuFrame});
  EXPECT_EQ(Received(log), std::vector<std::string>{kRtuReply});
  EXPECT_TRUE(rec.ownerChunks.empty());
  EXPECT_TRUE(rec.strays.empty());

  // After detach the owner's handler gets the next chunk directly again.
  port.detach();
  fake.deliver("QV:1.02");
  EXPECT_EQ(rec.ownerChunks, std::vector<std::string>{"QV:1.02"});
  EXPECT_TRUE(rec.strays.empty());
}

// Reply at 20 ms, detach at 30 ms, "QV:" at 60 ms: still inside the read gap, so the link forms
// one chunk of reply plus "QV:". The log keeps it whole, while the port passes only the part after
// the engine's bytes to the owner.
TEST_F(SerialEnginePortTest, AfterDetachTheChunkOfTheEnginesBytesIsKeptFromTheOwner) {
  startRead();
  clock.advance(20);
  fake.arrive(kRtuReply);
  clock.advance(10);
  port.detach();
  clock.advance(30);
  fake.arrive("QV:");  // within the read gap: the same chunk as the engine's reply
  clock.advance(500);
  EXPECT_EQ(rec.ownerChunks, std::vector<std::string>{"QV:"});
  fake.deliver("QX BA1:3");  // the hand-back is over: chunks reach the owner whole
  EXPECT_EQ(rec.ownerChunks, (std::vector<std::string>{"QV:", "QX BA1:3"}));
  EXPECT_EQ(Received(log), (std::vector<std::string>{kRtuReply + "QV:", "QX BA1:3"}));
}

// Closing drops the chunk the port was waiting on after detach; the owner must still get later
// chunks, and no timer may be left waiting.
TEST_F(SerialEnginePortTest, TheOwnerGetsItsChunksBackEvenWhenAClosedPortDroppedTheLastOne) {
  startRead();
  clock.advance(20);
  fake.arrive(kRtuReply);
  port.detach();
  fake.close();  // the chunk with the engine's bytes never comes
  fake.open(SerialSettings{"COM4"});
  clock.advance(300);
  fake.deliver("QV:");
  EXPECT_EQ(rec.ownerChunks, std::vector<std::string>{"QV:"});
  EXPECT_EQ(clock.pendingTasks(), 0u);
}

// Detach while the exchange still waits: the job ends as Stopped with kHandedBack, its one result
// is Stopped, no timer stays behind, and nothing is sent again.
TEST_F(SerialEnginePortTest, DetachStopsARunningJobAndNothingOfItRunsLater) {
  startRead();
  port.detach();
  ASSERT_TRUE(rec.report);
  EXPECT_EQ(rec.report->end, JobEnd::Stopped);
  EXPECT_EQ(rec.report->words, kHandedBack);
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].outcome, Outcome::Stopped);
  EXPECT_EQ(clock.pendingTasks(), 0u);
  fake.deliver(kRtuReply);  // the late reply is the owner's, as it is today
  EXPECT_EQ(rec.ownerChunks, std::vector<std::string>{kRtuReply});
  EXPECT_EQ(fake.writes.size(), 1u);
}

// The result's words are the loss reason with "the link went away: " in front, and the owner hears
// the loss too.
TEST_F(SerialEnginePortTest, ALostDeviceEndsTheExchangeAndStillReachesTheOwner) {
  startRead();
  fake.lose("the device /dev/ttyUSB0 is gone");
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].outcome, Outcome::LinkFailed);
  EXPECT_EQ(rec.results[0].words, "the link went away: the device /dev/ttyUSB0 is gone");
  EXPECT_EQ(rec.ownerLosses, std::vector<std::string>{"the device /dev/ttyUSB0 is gone"});
}

// A closed link fails the exchange at once, and nothing is sent or logged.
TEST_F(SerialEnginePortTest, AClosedPortTakesNoFrame) {
  fake.close();
  port.attach();
  ASSERT_TRUE(engine.start(rec.job(Read(kRtuFrame, modbus::RtuReplyLength))));
  clock.runDue();
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].outcome, Outcome::LinkFailed);
  EXPECT_TRUE(Sent(log).empty());
}

// Attach and detach are both idempotent here. While attached, "x" arrives with no job running and
// becomes a stray, and the owner's onBytes does not fire; after detach, onBytes fires once for
// "QV:". Losses and chunks go back to the owner too.
TEST_F(SerialEnginePortTest, DetachGivesBackEveryHandlerAndTheLinkCanBeLentAgain) {
  int ownerTaps = 0;
  logged.onBytes = [&](const std::string&) { ++ownerTaps; };
  port.attach();
  port.attach();  // once is enough
  fake.deliver("x");
  port.detach();
  port.detach();
  fake.deliver("QV:");
  fake.lose("gone");
  EXPECT_EQ(ownerTaps, 1);
  EXPECT_EQ(rec.ownerChunks, std::vector<std::string>{"QV:"});
  EXPECT_EQ(rec.ownerLosses, std::vector<std::string>{"gone"});
  EXPECT_EQ(rec.strays, std::vector<std::string>{"x"});

  fake.open(SerialSettings{"COM4"});
  // Cleared so that startRead's check sees only the new frame.
  fake.writes.clear();
  startRead();
  fake.deliver(kRtuReply);
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].outcome, Outcome::Good);
}

// ---- TCP ------------------------------------------------------------------------------------

class TcpEnginePortTest : public ::testing::Test {
 protected:
  // The fake client is made active and connected, and the owner's read, disconnect and error
  // handlers are recorded.
  void SetUp() override {
    logged.onRead = [this] { ++rec.ownerReads; };
    logged.onDisconnect = [this] { ++rec.ownerDisconnects; };
    logged.onError = [this](int code) { rec.ownerErrors.push_back(code); };
    fake.setAddress("127.0.0.1");
    fake.setPort(7000);
    fake.setActive(true);
    fake.acceptConnection();
  }

  void startRead() {
    port.attach();
    ASSERT_TRUE(engine.start(rec.job(Read(kTcpFrame, modbus::TcpReplyLength))));
    clock.runDue();
  }

  ManualClock clock;
  TrafficLog log{clock, [] { return std::string("12:00:00.000"); }};
  test::FakeTcpClient fake{&clock};
  LoggingTcpClient logged{fake, log, AnyFrame};
  Records rec;  // first: a job stopped as the port goes still reports into it
  ExchangeEngine engine{clock};
  // Unlike the serial port, this one is built without the clock.
  TcpEnginePort port{engine, logged};
};

// Each TCP arrival is logged as its own entry, unlike serial chunks, and the frame goes out as one
// raw buffer. After detach an arrival only signals the owner's read handler; its three bytes stay
// in the client for the owner to read.
TEST_F(TcpEnginePortTest, ReadsGoToTheEngineAndFramesGoOutAsRawBuffers) {
  startRead();
  EXPECT_EQ(fake.sentBuf, std::vector<std::string>{kTcpFrame});
  clock.advance(10);
  fake.arrive(kTcpReply.substr(0, 5));
  clock.advance(10);
  fake.arrive(kTcpReply.substr(5));
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].outcome, Outcome::Good);
  EXPECT_EQ(rec.results[0].reply, kTcpReply);
  EXPECT_EQ(rec.results[0].elapsed, 20);
  EXPECT_EQ(rec.ownerReads, 0);
  EXPECT_EQ(Sent(log), std::vector<std::string>{kTcpFrame});
  EXPECT_EQ(Received(log), (std::vector<std::string>{kTcpReply.substr(0, 5), kTcpReply.substr(5)}));

  port.detach();
  fake.arrive("QV:");
  EXPECT_EQ(rec.ownerReads, 1);
  EXPECT_EQ(fake.bytesAvailable(), 3u);  // left for the owner to read
}

// An inactive client counts as not connected: the exchange fails and no buffer is sent.
TEST_F(TcpEnginePortTest, ANotConnectedClientTakesNoFrame) {
  fake.setActive(false);
  startRead();
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].outcome, Outcome::LinkFailed);
  EXPECT_TRUE(fake.sentBuf.empty());
}

// The second job runs without a new attach, as the port is still attached; the socket error code
// is passed into the words as it came and also reaches the owner.
TEST_F(TcpEnginePortTest, AClosedConnectionOrASocketErrorEndsTheExchangeAndReachesTheOwner) {
  startRead();
  fake.peerDisconnect();
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].words, "the link went away: the connection closed");
  EXPECT_EQ(rec.ownerDisconnects, 1);

  fake.setActive(true);
  fake.acceptConnection();
  rec.results.clear();
  ASSERT_TRUE(engine.start(rec.job(Read(kTcpFrame, modbus::TcpReplyLength))));
  clock.runDue();
  fake.fail(111);
  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].outcome, Outcome::LinkFailed);
  EXPECT_EQ(rec.results[0].words, "the link went away: socket error 111");
  EXPECT_EQ(rec.ownerErrors, std::vector<int>{111});
}

// After detach a disconnect reaches only the owner, and no further result appears beyond the
// stopped exchange.
TEST_F(TcpEnginePortTest, DetachStopsARunningJobAndGivesBackEveryHandler) {
  startRead();
  port.detach();
  ASSERT_TRUE(rec.report);
  EXPECT_EQ(rec.report->end, JobEnd::Stopped);
  EXPECT_EQ(clock.pendingTasks(), 0u);
  fake.peerDisconnect();
  EXPECT_EQ(rec.ownerDisconnects, 1);
  EXPECT_EQ(rec.results.size(), 1u);  // the stopped exchange only
}

// ---- A real serial link ---------------------------------------------------------------------

#if !defined(_WIN32)
TEST(SerialEnginePortOnAPseudoTerminal, TheReplyEndsBeforeTheLinkHasCutItsChunk) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // Raw mode passes bytes unchanged, and the non-blocking master lets the polling loop below read
  // without hanging.
  termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  // The slave's device path is what the serial link opens.
  const std::string path = ::ttyname(slave);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

  QtClock clock;
  QtSerialLink serial(clock);
  TrafficLog log(clock);
  LoggingSerialLink logged(serial, log, AnyFrame);
  Records rec;  // first: a job stopped as the port goes still reports into it
  ExchangeEngine engine(clock);
  SerialEnginePort port(engine, logged, clock);
  // The value is 99 until the result comes; onResult then stores how many chunks the log had
  // received at that moment.
  std::size_t chunksLoggedAtTheResult = 99;
  logged.onReceive = [&](const std::string& chunk) { rec.ownerChunks.push_back(chunk); };
  serial.open(SerialSettings{path});
  port.attach();

  Job job = rec.job(Read(kRtuFrame, modbus::RtuReplyLength));
  job.onResult = [&](const ExchangeResult& r) {
    rec.results.push_back(r);
    chunksLoggedAtTheResult = Received(log).size();
  };
  ASSERT_TRUE(engine.start(std::move(job)));

  std::string request;
  // Reads the master side until the whole request has arrived, since it may come in pieces.
  ASSERT_TRUE(test::WaitUntil([&] {
    char buf[64];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n > 0) request.append(buf, static_cast<std::size_t>(n));
    return request.size() >= kRtuFrame.size();
  }));
  EXPECT_EQ(request, kRtuFrame);
  ASSERT_EQ(::write(master, kRtuReply.data(), kRtuReply.size()),
            static_cast<ssize_t>(kRtuReply.size()));
  // The report arrives first; the log's chunk comes only after the link's gap, so it is waited for
  // separately.
  ASSERT_TRUE(test::WaitUntil([&] { return rec.report.has_value(); }));
  ASSERT_TRUE(test::WaitUntil([&] { return !Received(log).empty(); }));

  ASSERT_EQ(rec.results.size(), 1u);
  EXPECT_EQ(rec.results[0].outcome, Outcome::Good);
  EXPECT_EQ(rec.results[0].reply, kRtuReply);
  // Zero proves the result was taken by the reply length, before the link cut the chunk.
  EXPECT_EQ(chunksLoggedAtTheResult, 0u);  // taken by its length, before the gap ended
  EXPECT_EQ(Received(log), std::vector<std::string>{kRtuReply});
  EXPECT_TRUE(rec.ownerChunks.empty());

  // Detach before closing, so the link's handlers go back to their owner before the port goes
  // away.
  port.detach();
  serial.close();
  ::close(slave);
  ::close(master);
}
#endif

}  // namespace
}  // namespace kv
