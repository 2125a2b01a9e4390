/*
 * The signal handler only sets a flag; a timer polls it every 100 ms inside the event loop and
 * stops the session's job.
 */
#include "cli/interrupt_watch.h"

#include <csignal>

namespace kv::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }

}  // namespace

InterruptWatch::InterruptWatch(LinkSession& session) {
  // Cleared first so that a signal caught by an earlier watch does not stop this job at once.
  interrupted = 0;
  previousInt_ = std::signal(SIGINT, OnInterrupt);
  previousTerm_ = std::signal(SIGTERM, OnInterrupt);
  QObject::connect(&check_, &QTimer::timeout, [&session] {
    if (interrupted) session.stop("interrupted");
  });
  check_.start(kCheckMs);
}

InterruptWatch::~InterruptWatch() {
  std::signal(SIGINT, previousInt_);
  std::signal(SIGTERM, previousTerm_);
}

}  // namespace kv::cli
