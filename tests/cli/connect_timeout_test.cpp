// A TCP connection that never completes: kv730r-cli gives up after its 5 s and says so, with the
// exit code of a link that cannot be opened. The far end is a port on 127.0.0.1 whose queue of
// connections waiting to be accepted is full and never taken from: Linux then drops every further
// SYN, so the handshake never ends, and nothing leaves the machine.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <vector>

#include "cli/exit_codes.h"
#include "cli_process.h"

namespace kv::cli::test {
namespace {

// A listening socket on 127.0.0.1 with room for one waiting connection, filled by its own clients.
class FullListener {
 public:
  FullListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if (listener_ < 0 || ::bind(listener_, any, size) != 0 || ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, any, &size) != 0)
      return;
    // One connection fills the queue; the second's SYN is already dropped.
    for (int i = 0; i < 2; ++i) {
      const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(client, any, size);
      clients_.push_back(client);
    }
    QThread::msleep(200);  // the first handshake done
    port_ = ntohs(address.sin_port);
  }
  ~FullListener() {
    for (int client : clients_) ::close(client);
    if (listener_ >= 0) ::close(listener_);
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;

  int port() const { return port_; }  // 0 when the socket could not be made

 private:
  int listener_ = -1;
  std::vector<int> clients_;
  int port_ = 0;
};

TEST(CliConnectTimeout, AConnectionThatNeverCompletesEndsAfterFiveSecondsWithExit3) {
  const FullListener listener;
  ASSERT_NE(listener.port(), 0) << "no listening socket on 127.0.0.1";
  const QString address = QStringLiteral("127.0.0.1:%1").arg(listener.port());

  QElapsedTimer elapsed;
  elapsed.start();
  const CliRun run = RunCli({"read", "--tcp", address}, 30000);
  const qint64 ms = elapsed.elapsed();
  ASSERT_TRUE(run.finished) << "still connecting after 30 s";
  EXPECT_EQ(run.exitCode, kLinkUnavailable) << Describe(run);
  EXPECT_EQ(run.err, "kv730r-cli: cannot connect to " + address.toStdString() +
                         ": no connection within 5 s\n");
  EXPECT_EQ(run.out, "");
  // It waited for the connection rather than failing at once.
  EXPECT_GE(ms, 4500) << Describe(run);
}

}  // namespace
}  // namespace kv::cli::test
