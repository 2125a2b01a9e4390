// The MODBUS test against libmodbus as the slave: over a pair of joined pseudo-terminals (RTU)
// and over TCP on the loopback, with the window on the real clock and the real links.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/form.h"
#include "codec/hex_display.h"
#include "link/qt_clock.h"
#include "link/qt_serial_link.h"
#include "link/qt_tcp_client.h"
#include "support/form_fixture.h"
#include "support/hex_bytes.h"
#include "support/qt_print.h"
#include "support/recording_sinks.h"

namespace kv::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Every helper thread ends by itself after this long, even if the test forgot to stop it.
constexpr auto kHelperLifetime = std::chrono::seconds(30);
constexpr int kWaitMs = 8000;  // generous: the machine is shared

constexpr int kSlaveId = 1;
constexpr int kRegisterCount = 16;
std::uint16_t RegisterValue(int address) {
  return static_cast<std::uint16_t>(0x1200 + 0x0111 * address);
}

// The register bytes of a read reply, as hex text, most significant byte first.
std::string RegistersHex(int start, int count) {
  std::string hex;
  for (int a = start; a < start + count; ++a)
    hex += " " + ByteToHex(RegisterValue(a) >> 8) + " " + ByteToHex(RegisterValue(a) & 0xFF);
  return hex;
}

// Runs the Qt event loop until `done` holds or the time is up.
bool WaitUntil(const std::function<bool()>& done, int ms = kWaitMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    if (elapsed.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// Two pseudo-terminals whose master sides are joined by a copying thread, so that the two slave
// paths behave like the two ends of a null-modem cable.
class PtyCable {
 public:
  PtyCable() {
    for (End& end : ends_) {
      char name[128] = {};
      termios raw{};
      cfmakeraw(&raw);
      if (openpty(&end.master, &end.slave, name, &raw, nullptr) != 0) return;
      end.path = name;
    }
    ok_ = true;
    bridge_ = std::thread([this] { run(); });
  }
  ~PtyCable() {
    stop_ = true;
    if (bridge_.joinable()) bridge_.join();
    for (End& end : ends_) {
      if (end.master >= 0) ::close(end.master);
      if (end.slave >= 0) ::close(end.slave);
    }
  }
  PtyCable(const PtyCable&) = delete;
  PtyCable& operator=(const PtyCable&) = delete;

  bool ok() const { return ok_; }
  const std::string& path(int end) const { return ends_[static_cast<std::size_t>(end)].path; }

 private:
  struct End {
    int master = -1;
    int slave = -1;  // held open so the master never sees a hang-up between users
    std::string path;
  };

  void run() {
    const auto deadline = SteadyClock::now() + kHelperLifetime;
    while (!stop_ && SteadyClock::now() < deadline) {
      pollfd fds[2] = {{ends_[0].master, POLLIN, 0}, {ends_[1].master, POLLIN, 0}};
      if (poll(fds, 2, 50) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        char buffer[512];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) writeAll(ends_[static_cast<std::size_t>(1 - i)].master, buffer, n);
      }
    }
  }
  static void writeAll(int fd, const char* data, ssize_t n) {
    for (int tries = 0; n > 0 && tries < 100; ++tries) {
      const ssize_t written = ::write(fd, data, static_cast<std::size_t>(n));
      if (written > 0) {
        data += written;
        n -= written;
      }
    }
  }

  std::array<End, 2> ends_;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread bridge_;
};

// libmodbus serving holding registers on its own thread, with its receive loop bounded in
// rounds and time. What it received and how each reply went is read after it has stopped.
class LibmodbusSlave {
 public:
  ~LibmodbusSlave() { stop(); }

  // RTU on a tty path.
  void serveRtu(const std::string& path) {
    thread_ = std::thread([this, path] {
      modbus_t* ctx = modbus_new_rtu(path.c_str(), 9600, 'N', 8, 1);
      if (!ctx || modbus_set_slave(ctx, kSlaveId) != 0 || modbus_connect(ctx) != 0) {
        fail(ctx, "RTU connect");
        return;
      }
      markReady();
      serve(ctx);
      modbus_close(ctx);
      modbus_free(ctx);
    });
  }

  // TCP on 127.0.0.1; returns the port it listens on, 0 on failure.
  int serveTcp() {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);  // port 0: any free port
    if (!ctx) return 0;
    const int listener = modbus_tcp_listen(ctx, 1);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (listener < 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
      if (listener >= 0) ::close(listener);
      modbus_free(ctx);
      return 0;
    }
    thread_ = std::thread([this, ctx, listener] {
      int socket = listener;
      if (waitReadable(listener) && modbus_tcp_accept(ctx, &socket) >= 0) {
        markReady();
        serve(ctx);
        modbus_close(ctx);
      } else {
        fail(nullptr, "TCP accept");
      }
      ::close(listener);
      modbus_free(ctx);
    });
    return ntohs(bound.sin_port);
  }

  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  bool ready() const { return ready_; }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<int> replies() const {
    std::lock_guard lock(mutex_);
    return replies_;
  }
  std::string error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  static constexpr int kMaxRounds = 300;  // of at most 100 ms each

  void serve(modbus_t* ctx) {
    modbus_mapping_t* map = modbus_mapping_new(0, 0, kRegisterCount, 0);
    if (!map) return fail(nullptr, "mapping");
    for (int a = 0; a < kRegisterCount; ++a) map->tab_registers[a] = RegisterValue(a);
    modbus_set_indication_timeout(ctx, 0, 100000);  // so the loop looks at stop_ often
    const auto deadline = SteadyClock::now() + kHelperLifetime;
    std::array<std::uint8_t, MODBUS_MAX_ADU_LENGTH> request{};
    for (int round = 0; round < kMaxRounds && !stop_ && SteadyClock::now() < deadline; ++round) {
      const int n = modbus_receive(ctx, request.data());
      if (n <= 0) continue;  // nothing within the wait, or not addressed to this slave
      const int replied = modbus_reply(ctx, request.data(), n, map);
      std::lock_guard lock(mutex_);
      requests_.emplace_back(reinterpret_cast<const char*>(request.data()),
                             static_cast<std::size_t>(n));
      replies_.push_back(replied);
    }
    modbus_mapping_free(map);
  }

  bool waitReadable(int fd) {
    const auto deadline = SteadyClock::now() + kHelperLifetime;
    while (!stop_ && SteadyClock::now() < deadline) {
      pollfd pfd{fd, POLLIN, 0};
      if (poll(&pfd, 1, 100) > 0) return true;
    }
    return false;
  }

  void markReady() { ready_ = true; }
  void fail(modbus_t* ctx, const std::string& what) {
    {
      std::lock_guard lock(mutex_);
      error_ = what + ": " + modbus_strerror(errno);
    }
    if (ctx) modbus_free(ctx);
  }

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ready_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> replies_;
  std::string error_;
};

class LibmodbusTest : public ::testing::Test {
 protected:
  LibmodbusTest() {
    EnsureQtApplication();
    form = std::make_unique<TForm1>(
        FormDeps{clock, serial, tcp, messages, launcher, QString("/nonexistent"), '.'});
    // Nothing here may dial the window's default address.
    form->Edit2->setText("127.0.0.1");
  }
  ~LibmodbusTest() override { form.reset(); }

  void setFields(const char* slave, const char* start, const char* count) {
    form->Edit18->setText(slave);
    form->Edit19->setText(start);
    form->Edit20->setText(count);
  }
  // Sends the test and waits for the reply in the receive display.
  bool sendAndWaitForReply() {
    form->Memo10->clear();
    form->Button4->click();
    return WaitUntil([this] { return !form->Memo10->toPlainText().isEmpty(); });
  }

  QtClock clock;
  QtSerialLink serial{clock};
  QtTcpClient tcp;
  RecordingMessageSink messages;
  RecordingLauncher launcher;
  std::unique_ptr<TForm1> form;
};

TEST_F(LibmodbusTest, RtuRequestIsServedAndItsReplyShownAsHex) {
  PtyCable cable;
  ASSERT_TRUE(cable.ok()) << "openpty failed";
  LibmodbusSlave slave;
  slave.serveRtu(cable.path(1));
  ASSERT_TRUE(WaitUntil([&] { return slave.ready() || !slave.error().empty(); }));
  ASSERT_TRUE(slave.ready()) << slave.error();

  form->SPREALCOM->SetText(QString::fromStdString(cable.path(0)));
  form->Button1->click();
  ASSERT_TRUE(form->SerialOpen) << messages.errors().join("; ").toStdString();

  struct Case {
    const char *slave, *start, *count;
    std::string request;  // hex text
    std::string reply;
  } const cases[] = {
      {"001", "00", "10", "01 03 00 00 00 0A C5 CD",
       WithModbusCrc("01 03 14" + RegistersHex(0, 10))},
      {"1", "4", "3", WithModbusCrc("01 03 00 04 00 03"),
       WithModbusCrc("01 03 06" + RegistersHex(4, 3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    setFields(c.slave, c.start, c.count);
    ASSERT_TRUE(sendAndWaitForReply());
    EXPECT_EQ(form->Memo10->toPlainText().toStdString(), BytesToHexText(FromHex(c.reply)));
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::ModbusTest);
  }
  slave.stop();

  std::vector<std::string> expectedRequests;
  std::vector<int> expectedReplies;
  for (const Case& c : cases) {
    expectedRequests.push_back(FromHex(c.request));
    expectedReplies.push_back(static_cast<int>(FromHex(c.reply).size()));
  }
  EXPECT_EQ(slave.requests(), expectedRequests);
  EXPECT_EQ(slave.replies(), expectedReplies) << "libmodbus sent a full reply to each";
  EXPECT_TRUE(messages.entries.empty());
  form->Button1->click();  // close the port
}

TEST_F(LibmodbusTest, TcpRequestIsServedAndItsReplyShownAsHex) {
  LibmodbusSlave slave;
  const int port = slave.serveTcp();
  ASSERT_GT(port, 0) << "libmodbus could not listen on 127.0.0.1";

  form->ComboBox2->SetItemIndex(1);  // "IP Ethernet"
  form->ComboBox2Change();
  form->Edit2->setText("127.0.0.1");
  form->Edit34->setText(QString::number(port));
  form->Button8->click();
  ASSERT_TRUE(WaitUntil([&] { return tcp.connected(); }))
      << form->Label146->text().toStdString() << " " << slave.error();

  setFields("001", "00", "10");
  ASSERT_TRUE(sendAndWaitForReply());
  const std::string reply = "00 01 00 00 00 17 01 03 14" + RegistersHex(0, 10);
  EXPECT_EQ(form->Memo10->toPlainText().toStdString(), DisplayHex(reply));
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::ModbusTest);

  form->Button11->click();  // disconnect before the slave goes
  slave.stop();
  EXPECT_EQ(slave.requests(),
            std::vector<std::string>{FromHex("00 01 00 00 00 06 01 03 00 00 00 0A")});
  EXPECT_EQ(slave.replies(), std::vector<int>{static_cast<int>(FromHex(reply).size())});
  EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
}  // namespace kv::test
