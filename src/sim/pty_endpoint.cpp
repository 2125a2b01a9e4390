#include "sim/pty_endpoint.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sim/burst_collector.h"
#include "sim/line_match.h"
#include "sim/paced_writer.h"
#include "sim/reply_plan.h"
#include "sim/traffic_log.h"
#include "sim/wire_pace.h"

namespace kv::sim {
namespace {

WirePace PaceOf(const Options& options) {
  return {options.baud, static_cast<double>(options.turnaroundMs)};
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Where `path` points when it is a symlink; empty otherwise.
std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

struct Speed {
  speed_t code;
  int baud;
};
constexpr Speed kSpeeds[] = {
    {B300, 300},       {B600, 600},       {B1200, 1200},     {B2400, 2400},   {B4800, 4800},
    {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600}, {B115200, 115200},
    {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

speed_t SpeedCode(int baud) {
  for (const Speed& s : kSpeeds)
    if (s.baud == baud) return s.code;
  return B9600;
}

// The rate and parity the port's user set on the terminal: on Linux the master side reports
// the slave side's attributes. PARENB does not survive on a pseudo-terminal, PARODD does, so
// parity reads as odd or none (sim/line_match.h compares no more than that). A rate without a
// standard code reads as 0: never heard.
LineSettings SeenOnLine(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return {0, 0};
  const speed_t speed = ::cfgetospeed(&t);
  int baud = 0;
  for (const Speed& s : kSpeeds)
    if (s.code == speed) baud = s.baud;
  return {baud, (t.c_cflag & PARODD) != 0 ? ParityIndex("Odd") : ParityIndex("None")};
}

std::string Describe(const LineSettings& line) {
  return std::to_string(line.baud) + " " + ParityWord(line.parityIndex);
}

}  // namespace

PtyEndpoint::PtyEndpoint(Responder& responder) : responder_(responder) {}

PtyEndpoint::~PtyEndpoint() {
  notifier_.reset();
  if (!link_.empty() && LinkTarget(link_) == device_) ::unlink(link_.c_str());
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool PtyEndpoint::open(const std::string& linkPath, std::string& error) {
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    error = SystemError("cannot create a pseudo-terminal");
    return false;
  }
  device_ = name;
  termios raw{};
  ::tcgetattr(slave_, &raw);
  ::cfmakeraw(&raw);
  // The port starts at the gateway's settings, so that a program that sets none is heard.
  const LineSettings line = responder_.serialLine();
  ::cfsetispeed(&raw, SpeedCode(line.baud));
  ::cfsetospeed(&raw, SpeedCode(line.baud));
  raw.c_cflag &= ~(PARENB | PARODD);
  if (line.parityIndex != ParityIndex("None")) raw.c_cflag |= PARENB;
  if (line.parityIndex == ParityIndex("Odd")) raw.c_cflag |= PARODD;
  ::tcsetattr(slave_, TCSANOW, &raw);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);

  if (!linkPath.empty()) {
    struct stat info {};
    if (::lstat(linkPath.c_str(), &info) == 0) {
      if (!S_ISLNK(info.st_mode)) {
        error = linkPath + " exists and is not a symlink; not replacing it";
        return false;
      }
      ::unlink(linkPath.c_str());
    }
    if (::symlink(device_.c_str(), linkPath.c_str()) != 0) {
      error = SystemError("cannot create the symlink " + linkPath);
      return false;
    }
    link_ = linkPath;
  }

  const WirePace pace = PaceOf(responder_.options());
  wire_.start();
  if (pace.paced()) {
    paced_ = new PacedWriter(this, wire_, [this](const std::string& bytes) { write(bytes); });
    collector_ = new BurstCollector(
        this, [this](std::string request) { onRequest(request); },
        static_cast<int>(std::ceil(pace.silenceMs())));
  } else {
    collector_ = new BurstCollector(this, [this](std::string request) { onRequest(request); });
  }
  notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readAvailable(); });
  return true;
}

void PtyEndpoint::readAvailable() {
  char buffer[4096];
  // A bounded number of reads per wake-up; the notifier fires again for anything left.
  for (int i = 0; i < 16; ++i) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      if (!collector_->collecting()) requestStartNs_ = wire_.nsecsElapsed();
      collector_->add(std::string_view(buffer, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      std::fprintf(stderr, "kv730r-sim: reading the pseudo-terminal failed: %s\n",
                   std::strerror(errno));
      notifier_->setEnabled(false);
    }
    return;
  }
}

// The settings are compared when the request is whole, and its reply goes out at them: a
// "QQS#BA1:xy#" is answered at the old settings and the new ones hold from the next request on.
void PtyEndpoint::onRequest(const std::string& request) {
  const LineSettings gateway = responder_.serialLine();
  const LineSettings seen = SeenOnLine(master_);
  const LineMatch match = Compare(gateway, seen);
  Reply reply;
  if (match == LineMatch::Answers) {
    reply = responder_.answer(request, "pty", Transport::Serial);
  } else {
    const bool verbose = responder_.options().verbose;
    if (verbose)
      LogTraffic("pty",
                 "rx at " + Describe(seen) + ", the gateway runs at " + Describe(gateway) +
                     ": not understood, " +
                     (match == LineMatch::Silent ? "nothing heard back" : "garbage back"),
                 request);
    if (match == LineMatch::Garbled) {
      if (const Reply would = responder_.preview(request, Transport::Serial))
        reply = Garble(*would, gateway, seen);
    }
  }
  if (!reply) return;
  if (paced_ != nullptr) {
    sendPaced(request.size(), *reply);
  } else {
    responder_.deliver(*reply, "pty", this, [this](const std::string& bytes) { write(bytes); });
  }
}

void PtyEndpoint::sendPaced(std::size_t requestSize, const std::string& reply) {
  const Options& options = responder_.options();
  const std::string bytes = ApplyFault(reply, options.fault);
  if (bytes.empty()) {
    if (options.verbose) LogTraffic("pty", "reply withheld (--fault)", {});
    return;
  }
  if (options.verbose) LogTraffic("pty", "tx at the line's pace", bytes);
  paced_->send(bytes, PaceOf(options).replyByteTimes(requestSize, bytes.size()), requestStartNs_);
}

void PtyEndpoint::write(const std::string& bytes) {
  std::size_t written = 0;
  // Nobody may be reading the port: what does not fit into the terminal's buffer is lost, as on
  // a real line.
  for (int attempt = 0; attempt < 8 && written < bytes.size(); ++attempt) {
    const ssize_t n = ::write(master_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
}

}  // namespace kv::sim
