/*
 * Opens a raw pseudo-terminal and plays its master side on the Qt event loop. A read notifier
 * appends what the window writes to received and unconsumed, then hands unconsumed to the script
 * and queues any reply. Outgoing bytes gather in out_ behind a send cursor. writeSome drains what
 * the non-blocking master accepts and enables the write notifier only while bytes remain.
 */
#include "support/pty_peer.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "support/gateway_texts.h"

namespace kv::test {

PtyPeer::PtyPeer(Script script) : script_(std::move(script)) {
  termios raw{};
  cfmakeraw(&raw);
  char name[256] = {};
  // On failure both descriptors become -1, so ok() is false and no notifiers exist. send and
  // writeSome then return at once.
  if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  path_ = name;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  reader_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
  QObject::connect(reader_.get(), &QSocketNotifier::activated, [this] { readSome(); });
  writer_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
  writer_->setEnabled(false);
  QObject::connect(writer_.get(), &QSocketNotifier::activated, [this] { writeSome(); });
}

PtyPeer::~PtyPeer() {
  hangUp();
  releaseSlave();
}

void PtyPeer::releaseSlave() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

void PtyPeer::hangUp() {
  reader_.reset();
  writer_.reset();
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtyPeer::send(const std::string& bytes) {
  if (master_ < 0 || bytes.empty()) return;
  // Once everything queued has gone out, the buffer starts again empty instead of keeping sent
  // bytes.
  if (outAt_ == out_.size()) {
    out_.clear();
    outAt_ = 0;
  }
  out_ += bytes;
  writeSome();
}

void PtyPeer::readSome() {
  char buffer[4096];
  // Bounded per wake-up; the notifier fires again for what is left.
  for (int i = 0; i < 16 && master_ >= 0; ++i) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Nothing more for now; on end of file or an error (EIO: nobody holds the other side)
      // stop listening.
      if (n == 0 || errno != EAGAIN) reader_->setEnabled(false);
      break;
    }
    received_.append(buffer, static_cast<std::size_t>(n));
    unconsumed_.append(buffer, static_cast<std::size_t>(n));
  }
  // The script runs after every wake-up, even one that read nothing. It may erase what it consumed
  // from unconsumed_.
  if (script_) {
    const std::string reply = script_(unconsumed_);
    if (!reply.empty()) send(reply);
  }
}

void PtyPeer::writeSome() {
  if (master_ < 0) return;
  // Bounded per wake-up; a full terminal makes the write notifier wait for room.
  for (int i = 0; i < 64 && outAt_ < out_.size(); ++i) {
    const ssize_t n = ::write(master_, out_.data() + outAt_, out_.size() - outAt_);
    if (n > 0) {
      outAt_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      outAt_ = out_.size();  // the far side is gone: drop the rest
    }
    break;
  }
  if (writer_) writer_->setEnabled(outAt_ < out_.size());
}

PtyPeer::Script AnswerLinkChecks() {
  return [](std::string& unconsumed) {
    const std::size_t at = unconsumed.find(kLinkCheckFrame);
    if (at == std::string::npos) return std::string();
    // Everything up to the end of the first check frame is erased, including bytes before it. A
    // second check already buffered is answered only on the next wake-up.
    unconsumed.erase(0, at + std::string(kLinkCheckFrame).size());
    return std::string(kGoodLinkReply);
  };
}

}  // namespace kv::test
