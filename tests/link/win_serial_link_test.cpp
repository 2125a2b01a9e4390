// The Windows serial link on a named pipe made here: the link takes the pipe's client end as its
// port (overlapped, as a COM handle is), the test plays the device on the server end.
#include "link/win_serial_link.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWinEventNotifier>
#include <atomic>
#include <string>
#include <vector>

#include "event_wait.h"
#include "link/errors.h"
#include "link/qt_clock.h"

namespace kv {
namespace {

using test::RunEventsFor;
using test::WaitUntil;

// Long enough for a notifier left signalled to fire many times over; it only bounds how long
// the test looks for a second activation, and nothing is asserted about time.
constexpr int kQuietMs = 300;

class DevicePipe {
 public:
  DevicePipe() {
    static std::atomic<int> made{0};
    const std::wstring name = L"\\\\.\\pipe\\kv730r-link-test-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(made++);
    server_ = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                 nullptr);
    if (server_ == INVALID_HANDLE_VALUE) return;
    client_ = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
    // The client is there already: the server end is connected at once.
    if (client_ != INVALID_HANDLE_VALUE && !::ConnectNamedPipe(server_, nullptr) &&
        ::GetLastError() != ERROR_PIPE_CONNECTED) {
      ::CloseHandle(client_);
      client_ = INVALID_HANDLE_VALUE;
    }
  }
  ~DevicePipe() { closeServer(); }
  bool ok() const { return server_ != INVALID_HANDLE_VALUE && client_ != INVALID_HANDLE_VALUE; }
  // The link's end; the link closes it.
  HANDLE client() const { return client_; }

  void write(const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(server_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
  }
  // What the link sent, once `n` bytes have come (or the wait ran out); never blocks.
  std::string read(std::size_t n) {
    std::string got;
    WaitUntil([&] {
      DWORD available = 0;
      if (!::PeekNamedPipe(server_, nullptr, 0, nullptr, &available, nullptr)) return true;
      if (available > 0) {
        std::string chunk(available, '\0');
        DWORD count = 0;
        if (::ReadFile(server_, chunk.data(), available, &count, nullptr))
          got.append(chunk.data(), count);
      }
      return got.size() >= n;
    });
    return got;
  }
  void closeServer() {
    if (server_ != INVALID_HANDLE_VALUE) ::CloseHandle(server_);
    server_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE server_ = INVALID_HANDLE_VALUE;
  HANDLE client_ = INVALID_HANDLE_VALUE;
};

// Counts the activations of every event notifier of this thread as the event loop delivers
// them: an operation's completion is one.
class NotifierActivations : public QObject {
 public:
  NotifierActivations() { QCoreApplication::instance()->installEventFilter(this); }
  ~NotifierActivations() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WinEventAct && qobject_cast<QWinEventNotifier*>(watched)) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

class WinSerialLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.ok()) << "no named pipe: error " << ::GetLastError();
    link.onBytes = [this](const std::string& bytes) { received += bytes; };
    link.onLost = [this](const std::string& reason) { lost.push_back(reason); };
    link.adopt(device.client(), "pipe");
  }

  QtClock clock;
  DevicePipe device;
  WinSerialLink link{clock};
  std::string received;
  std::vector<std::string> lost;
};

TEST_F(WinSerialLinkTest, SendsAndReceives) {
  ASSERT_TRUE(link.isOpen());
  const std::string request("\x01\x03\x00\x01", 4);
  ASSERT_TRUE(link.write(request));
  EXPECT_EQ(device.read(4), request);
  device.write("OK:123");
  EXPECT_TRUE(WaitUntil([&] { return received.size() >= 6; }));
  EXPECT_EQ(received, "OK:123");
  EXPECT_TRUE(lost.empty());
}

TEST_F(WinSerialLinkTest, AWriteCompletesOnceAndThePortThenStaysQuiet) {
  NotifierActivations activations;
  // Nothing comes back on the pipe: the only completions are the writes'.
  for (int write = 1; write <= 3; ++write) {
    ASSERT_TRUE(link.write("QV:" + std::to_string(write)));
    ASSERT_EQ(device.read(4), "QV:" + std::to_string(write));
    ASSERT_TRUE(WaitUntil([&] { return activations.count() >= write; }));
    RunEventsFor(kQuietMs);
    EXPECT_EQ(activations.count(), write) << "after write " << write;
  }
  EXPECT_TRUE(link.isOpen());
  EXPECT_TRUE(lost.empty());
}

TEST_F(WinSerialLinkTest, AReadCancelledOutsideCloseLosesThePort) {
  // The link's read is under way from the open on. Something other than close() cancels the pending
  // read (as a purge of the port would).
  ASSERT_TRUE(::CancelIoEx(device.client(), nullptr)) << "error " << ::GetLastError();
  ASSERT_TRUE(WaitUntil([&] { return !lost.empty(); }));
  EXPECT_FALSE(link.isOpen());
  EXPECT_NE(lost.front().find("cancelled"), std::string::npos) << lost.front();
  RunEventsFor(50);
  EXPECT_EQ(lost.size(), 1u);
}

TEST_F(WinSerialLinkTest, AFarEndThatClosesLosesThePort) {
  device.closeServer();
  ASSERT_TRUE(WaitUntil([&] { return !lost.empty(); }));
  EXPECT_FALSE(link.isOpen());
  EXPECT_NE(lost.front().find("no longer available"), std::string::npos) << lost.front();
}

TEST_F(WinSerialLinkTest, CloseCancelsItsOwnReadWithoutALoss) {
  link.close();
  EXPECT_FALSE(link.isOpen());
  RunEventsFor(50);
  EXPECT_TRUE(lost.empty());
}

TEST_F(WinSerialLinkTest, AdoptingWhileOpenThrowsAndLeavesTheHandleToTheCaller) {
  DevicePipe other;
  ASSERT_TRUE(other.ok());
  EXPECT_THROW(link.adopt(other.client(), "other"), CommsError);
  EXPECT_TRUE(link.isOpen());
  // Still the caller's: it closes as an open handle does.
  EXPECT_TRUE(::CloseHandle(other.client()));
}

}  // namespace
}  // namespace kv
