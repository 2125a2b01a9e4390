// The serial link against a pseudo-terminal pair made here: the link opens the slave side, the
// test plays the device on the master side.
#include "link/qt_serial_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <string>
#include <vector>

#include "event_wait.h"
#include "link/errors.h"
#include "link/qt_clock.h"
#include "support/log_capture.h"

namespace kv {
namespace {

using test::RunEventsFor;
using test::WaitUntil;

// Holds the master side of a pseudo-terminal pair. When openpty fails, master_ stays -1 and path_
// stays empty, which ok() reports.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    path_ = ::ttyname(slave);
    // Raw mode keeps the line discipline from echoing or translating bytes, so NUL, 0xFF and
    // unterminated text pass as written. The master is then made non-blocking, so read() below
    // returns at once when nothing waits.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    // The link opens the slave by its path; keeping no descriptor of our own lets its loss show
    // once the master side closes.
    ::close(slave);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() { closeMaster(); }
  bool ok() const { return master_ >= 0 && !path_.empty(); }
  const std::string& path() const { return path_; }

  void write(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the link sent, once `n` bytes have come (or the wait ran out).
  std::string read(std::size_t n) {
    // Each poll drains up to 4096 bytes from the non-blocking master. When WaitUntil's default 5 s
    // runs out, the short result is returned, so the comparison fails instead of the test hanging.
    std::string got;
    WaitUntil([&] {
      char buf[4096];
      const ssize_t r = ::read(master_, buf, sizeof buf);
      if (r > 0) got.append(buf, static_cast<std::size_t>(r));
      return got.size() >= n;
    });
    return got;
  }
  // This may be called twice: the descriptor is set to -1 after closing, so the destructor does
  // nothing more after a test's own close. Closing the master is how a test makes the device
  // vanish.
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

SerialSettings SettingsFor(const std::string& path, std::int32_t baud = 9600, int parity = 0) {
  SerialSettings s;
  s.portName = path;
  s.baudRate = baud;
  s.parity = parity;
  return s;
}

class QtSerialLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok()) << "no pseudo-terminal";
    link.onReceive = [this](const std::string& chunk) { chunks.push_back(chunk); };
    link.onLost = [this](const std::string& reason) { losses.push_back(reason); };
  }
  // Closing here, before the members are destroyed, makes the link let go of the slave before the
  // pseudo-terminal's destructor closes the master.
  void TearDown() override { link.close(); }

  QtClock clock;
  QtSerialLink link{clock};
  PseudoTerminal pty;
  std::vector<std::string> chunks;
  std::vector<std::string> losses;
};

TEST_F(QtSerialLinkTest, OpensAPseudoTerminalWithLinesSetAndWritesThroughIt) {
  ASSERT_NO_THROW(link.open(SettingsFor(pty.path(), 57600, 2)));
  ASSERT_TRUE(link.isOpen());
  // A pseudo-terminal has no modem lines: setting them is ignored and the port stays usable.
  EXPECT_NO_THROW(link.setDtr(true));
  EXPECT_NO_THROW(link.setRts(true));
  EXPECT_NO_THROW(link.setDtr(false));
  EXPECT_TRUE(link.isOpen());

  // The length argument keeps the NUL and the bytes after it. Built from the literal alone, the
  // string would stop at the NUL.
  const std::string frame("PPPPPP#VAR#\x00\xff", 13);
  EXPECT_TRUE(link.write(frame));
  EXPECT_TRUE(link.write("QQQ#QX#"));
  EXPECT_FALSE(link.write(""));
  // 13 + 7 = 20 bytes: both writes arrive back to back, in the order they were made.
  EXPECT_EQ(pty.read(frame.size() + 7), frame + "QQQ#QX#");
  RunEventsFor(50);
  EXPECT_TRUE(losses.empty());
}

TEST_F(QtSerialLinkTest, DeveloperLogShowsWhatIsWrittenAndReadAsHexOnceSwitchedOn) {
  link.open(SettingsFor(pty.path()));
  EXPECT_TRUE(link.write("QQ"));  // before the log is switched on: not logged
  // Logging for the kv.link category starts only from here, so the earlier write of QQ leaves no
  // line.
  test::LogCapture log("kv.link");
  EXPECT_TRUE(link.write(std::string("Q\x00\xFF", 3)));
  pty.write("QV:1");
  ASSERT_TRUE(WaitUntil([&] { return !chunks.empty(); }));
  const QString device = QString::fromStdString(pty.path());
  // Each line names the device, the bytes written against the bytes asked for, and the data as
  // upper-case hex pairs. Q, NUL and 0xFF give 51 00 FF, and QV:1 gives 51 56 3A 31.
  EXPECT_EQ(log.lines, (QStringList{"serial " + device + " wrote 3 of 3 bytes: 51 00 FF",
                                    "serial " + device + " read 4 bytes: 51 56 3A 31"}));
}

TEST_F(QtSerialLinkTest, AnyBaudRateAndEachParityOpen) {
  // 12345 is not a standard rate and still opens; each parity value 0, 1 and 2 is tried once.
  const std::vector<std::pair<std::int32_t, int>> settings{{1200, 0}, {12345, 1}, {115200, 2}};
  for (const auto& [baud, parity] : settings) {
    EXPECT_NO_THROW(link.open(SettingsFor(pty.path(), baud, parity))) << baud << " " << parity;
    EXPECT_TRUE(link.isOpen());
    link.close();
  }
}

TEST_F(QtSerialLinkTest, WriteWhileClosedSendsNothing) {
  EXPECT_FALSE(link.write("QQQ#QX#"));
  link.open(SettingsFor(pty.path()));
  link.close();
  EXPECT_FALSE(link.isOpen());
  EXPECT_FALSE(link.write("QQQ#QX#"));
  link.close();  // closing a closed port does nothing
  link.open(SettingsFor(pty.path()));
  EXPECT_TRUE(link.write("ok"));
  EXPECT_EQ(pty.read(2), "ok");
}

// The nine bytes, written in one call, must reach onReceive as a single chunk. The further 300 ms
// shows that no second chunk trails them.
TEST_F(QtSerialLinkTest, OneBurstArrivesAsOneChunk) {
  link.open(SettingsFor(pty.path()));
  const std::string reply("QV:1.02\x00\x01", 9);
  pty.write(reply);
  ASSERT_TRUE(WaitUntil([&] { return !chunks.empty(); }));
  RunEventsFor(300);  // nothing more may follow
  EXPECT_EQ(chunks, std::vector<std::string>{reply});
}

TEST_F(QtSerialLinkTest, BytesReachTheTapAsTheyArriveAndTheirChunkFollows) {
  std::vector<std::string> events;
  link.onBytes = [&](const std::string& bytes) { events.push_back("bytes " + bytes); };
  link.onReceive = [&](const std::string& chunk) { events.push_back("chunk " + chunk); };
  link.open(SettingsFor(pty.path()));
  pty.write("QV:1.02");
  ASSERT_TRUE(WaitUntil([&] { return !events.empty() && events.back().starts_with("chunk"); }));
  RunEventsFor(200);

  ASSERT_GE(events.size(), 2u);
  std::string tapped;
  // Every event but the last must be a tap. Stripping the six-character prefix and joining the
  // taps gives back the bytes of the chunk.
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    ASSERT_TRUE(events[i].starts_with("bytes ")) << events[i];
    tapped += events[i].substr(6);
  }
  EXPECT_EQ(tapped, "QV:1.02");
  EXPECT_EQ(events.back(), "chunk QV:1.02");
}

TEST_F(QtSerialLinkTest, APortClosedByTheTapDeliversNoChunk) {
  std::string tapped;
  link.onBytes = [&](const std::string& bytes) {
    tapped += bytes;
    // Closing the port from inside the tap must keep the chunk those bytes belong to from being
    // delivered.
    link.close();
  };
  link.open(SettingsFor(pty.path()));
  pty.write("QV:");
  ASSERT_TRUE(WaitUntil([&] { return !tapped.empty(); }));
  RunEventsFor(300);
  EXPECT_FALSE(link.isOpen());
  EXPECT_TRUE(chunks.empty());
}

TEST_F(QtSerialLinkTest, WritesFarApartArriveAsTwoChunks) {
  link.open(SettingsFor(pty.path()));
  pty.write("QX BA1:3");
  QElapsedTimer since;
  since.start();
  // The second write waits at least 300 ms and until the first chunk is out, so the two writes
  // cannot merge into one chunk.
  ASSERT_TRUE(WaitUntil([&] { return since.elapsed() >= 300 && !chunks.empty(); }));
  pty.write("MD:1 ADR:001");
  ASSERT_TRUE(WaitUntil([&] { return chunks.size() >= 2; }));
  RunEventsFor(200);
  EXPECT_EQ(chunks, (std::vector<std::string>{"QX BA1:3", "MD:1 ADR:001"}));
}

TEST_F(QtSerialLinkTest, ASecondOpenIsRefusedAndTheFirstStaysOpen) {
  link.open(SettingsFor(pty.path()));
  try {
    link.open(SettingsFor(pty.path()));
    FAIL() << "second open accepted";
  } catch (const CommsError& e) {
    EXPECT_STREQ(e.what(), "This serial port already opened");
  }
  EXPECT_TRUE(link.isOpen());
  EXPECT_TRUE(link.write("still"));
  EXPECT_EQ(pty.read(5), "still");
}

struct OpenFailure {
  std::string name;
  std::string path;  // "@file": a regular file made by the test
  std::string text;
};

class QtSerialLinkOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(QtSerialLinkOpenFailure, ThrowsTheTextAndStaysClosed) {
  QtClock clock;
  QtSerialLink link(clock);
  QTemporaryDir dir;
  std::string path = GetParam().path;
  // The @file marker is replaced by an empty regular file in a temporary directory. Opening the
  // file WriteOnly creates it, and the directory is removed when dir goes out of scope.
  if (path == "@file") {
    path = dir.filePath("plain-file").toStdString();
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  try {
    link.open(SettingsFor(path));
    FAIL() << "open of " << path << " accepted";
  } catch (const CommsError& e) {
    // The exact text is compared, including the trailing space of the comm handle message.
    EXPECT_EQ(std::string(e.what()), GetParam().text);
  }
  EXPECT_FALSE(link.isOpen());
  EXPECT_FALSE(link.write("x"));
}

// Paths that cannot be opened at all give one message. Paths that open but are not serial devices,
// /dev/null and a plain file, give the other.
INSTANTIATE_TEST_SUITE_P(
    Paths, QtSerialLinkOpenFailure,
    ::testing::Values(OpenFailure{"Missing", "/dev/does-not-exist", "Error opening serial port"},
                      OpenFailure{"Empty", "", "Error opening serial port"},
                      OpenFailure{"Directory", "/tmp", "Error opening serial port"},
                      OpenFailure{"NullDevice", "/dev/null", "File handle is not a comm handle "},
                      OpenFailure{"RegularFile", "@file", "File handle is not a comm handle "}),
    [](const auto& info) { return info.param.name; });

TEST_F(QtSerialLinkTest, FailedOpenLeavesTheLinkReadyForAGoodOne) {
  // A failed open must leave no half-open state that would refuse the next open.
  EXPECT_THROW(link.open(SettingsFor("/dev/does-not-exist")), CommsError);
  link.open(SettingsFor(pty.path()));
  EXPECT_TRUE(link.write("ok"));
  EXPECT_EQ(pty.read(2), "ok");
}

TEST_F(QtSerialLinkTest, FarEndClosingReportsTheLossOnceAndAReopenWorks) {
  link.open(SettingsFor(pty.path()));
  link.setDtr(true);
  pty.closeMaster();
  ASSERT_TRUE(WaitUntil([&] { return !losses.empty(); }));
  EXPECT_FALSE(link.isOpen());
  EXPECT_FALSE(losses.front().empty());
  RunEventsFor(200);  // no repeated reports, no busy loop on the dead device
  EXPECT_EQ(losses.size(), 1u);
  EXPECT_FALSE(link.write("x"));

  // The reopen goes to a fresh pair with its own path. The read that follows shows incoming bytes
  // flow again after the loss.
  PseudoTerminal fresh;
  ASSERT_TRUE(fresh.ok());
  ASSERT_NO_THROW(link.open(SettingsFor(fresh.path())));
  EXPECT_TRUE(link.write("back"));
  EXPECT_EQ(fresh.read(4), "back");
  fresh.write("QV:");
  ASSERT_TRUE(WaitUntil([&] { return !chunks.empty(); }));
  EXPECT_EQ(chunks.back(), "QV:");
}

}  // namespace
}  // namespace kv
