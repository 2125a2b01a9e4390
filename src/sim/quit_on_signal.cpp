/*
 * Turns SIGINT, SIGTERM and SIGHUP into a quit of the Qt event loop through a socket pair. The
 * handler only writes one byte to one end. A notifier on the other end reads that byte inside the
 * loop and calls quit. The pair is a single global, so every handler and the notifier share it.
 */
#include "sim/quit_on_signal.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>

namespace kv::sim {
namespace {

// The handler only writes a byte; the event loop reads it and quits.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto ignored = ::write(signalPipe[1], &byte, 1);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

QuitOnSignal::QuitOnSignal() {
  // If the pair cannot be made, no handler is installed and the signals keep their default action.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
    char byte = 0;
    [[maybe_unused]] const auto ignored = ::read(signalPipe[0], &byte, 1);
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
  // Handlers go back to default before the pair is closed, so a late signal does not write to a
  // closed descriptor.
  for (int signal : kSignals) std::signal(signal, SIG_DFL);
  notifier_.reset();
  for (int& fd : signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace kv::sim
