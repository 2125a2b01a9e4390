/*
 * Relays bytes between the window and the simulator on a thread of its own, so the window talks to
 * a device or port the relay made rather than the simulator's own. startPty opens a raw
 * pseudo-terminal pair whose far side is the window's device and takes the simulator's device as
 * the peer. startTcp listens on a free loopback port and connects to the simulator only once the
 * window has connected. Either start launches run(), which polls both sides and stamps when bytes
 * last went toward the window; the destructor sets stop_ and joins the thread before closing any
 * descriptor.
 */
#include "peer_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace kv::bench {
namespace {

// The relay outlives no benchmark: it stops by itself after this long whatever happens.
constexpr std::int64_t kLifetimeNs = 3LL * 3600 * 1000 * 1000 * 1000;
// Bounds each poll wait, so run() notices stop_ or the end of its lifetime within about 20 ms.
constexpr int kPollMs = 20;

// Resets to -1 after closing, so a second call, as from dropConnection and then the destructor,
// does nothing.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A short write advances and loops, EINTR retries, and EAGAIN waits up to a second for room; a
// zero write, any other error or that second passing returns false.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EINTR)) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // Nagle's delay off, so a short request goes out at once instead of waiting to be merged.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

}  // namespace

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

PeerRelay::~PeerRelay() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  CloseFd(windowFd_);
  CloseFd(peerFd_);
  CloseFd(listenFd_);
  CloseFd(slaveFd_);
}

bool PeerRelay::startPty(const std::string& simDevice, std::string& error) {
  // Raw mode: no echo, line editing or byte translation, so frames pass byte for byte.
  termios raw{};
  ::cfmakeraw(&raw);
  char name[256] = {};
  if (::openpty(&windowFd_, &slaveFd_, name, &raw, nullptr) != 0) {
    error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  windowDevice_ = name;
  peerFd_ = ::open(simDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (peerFd_ < 0) {
    error = "cannot open " + simDevice + ": " + std::strerror(errno);
    return false;
  }
  termios simSide{};
  ::tcgetattr(peerFd_, &simSide);
  ::cfmakeraw(&simSide);
  ::tcsetattr(peerFd_, TCSANOW, &simSide);
  // If opening the simulator's device fails above, the pseudo-terminal stays open until the
  // destructor closes it.
  thread_ = std::thread([this] { run(); });
  return true;
}

bool PeerRelay::startTcp(int simPort, std::string& error) {
  simPort_ = simPort;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the kernel pick a free port; getsockname reads it back for windowPort_.
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listenFd_ < 0 ||
      ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 1) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
    return false;
  }
  windowPort_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
  return true;
}

bool PeerRelay::acceptWindow() {
  windowFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (windowFd_ < 0) return false;
  const int on = 1;
  ::setsockopt(windowFd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // One simulator connection per window connection; if the simulator refuses, the window's
  // connection is closed too and run() waits for the next.
  peerFd_ = ConnectLoopback(simPort_);
  if (peerFd_ < 0) {
    CloseFd(windowFd_);
    return false;
  }
  return true;
}

void PeerRelay::dropConnection() {
  CloseFd(windowFd_);
  CloseFd(peerFd_);
}

// Moves one read, up to 4096 bytes, across; false means the source ended or failed, or the write
// did.
bool PeerRelay::pass(int from, int to, bool towardsWindow) {
  char buffer[4096];
  const ssize_t n = ::read(from, buffer, sizeof buffer);
  if (n == 0) return false;
  if (n < 0) return errno == EINTR || errno == EAGAIN;  // EIO: nobody holds the far side
  if (!WriteAll(to, buffer, static_cast<std::size_t>(n))) return false;
  if (towardsWindow) lastToWindow_ = NowNs();
  return true;
}

void PeerRelay::run() {
  const std::int64_t end = NowNs() + kLifetimeNs;
  // kLifetimeNs is three hours from the thread's start.
  while (!stop_ && NowNs() < end) {
    if (listenFd_ >= 0 && windowFd_ < 0) {
      pollfd p{listenFd_, POLLIN, 0};
      if (::poll(&p, 1, kPollMs) > 0) acceptWindow();
      continue;
    }
    pollfd p[2] = {{windowFd_, POLLIN, 0}, {peerFd_, POLLIN, 0}};
    if (::poll(p, 2, kPollMs) <= 0) continue;
    bool open = true;
    // pass is called before open is tested, so both directions are served even when the first
    // fails.
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) open = pass(windowFd_, peerFd_, false) && open;
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) open = pass(peerFd_, windowFd_, true) && open;
    if (!open) {
      if (listenFd_ >= 0) {
        dropConnection();  // the window went: wait for its next connection
      } else {
        // A pseudo-terminal reads a hang-up while nobody holds the far side: wait a little.
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      }
    }
  }
}

}  // namespace kv::bench
