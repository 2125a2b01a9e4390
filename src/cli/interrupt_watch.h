// Ctrl+C (or a SIGTERM) while a job runs stops the job instead of ending the program, so that
// what comes after it still runs: the poll's statistics, the restore of the gateway's mode.
#pragma once
#include <QTimer>

#include "cli/link_session.h"

namespace kv::cli {

class InterruptWatch {
 public:
  explicit InterruptWatch(LinkSession& session);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

 private:
  static constexpr int kCheckMs = 100;
  QTimer check_;
  void (*previousInt_)(int);
  void (*previousTerm_)(int);
};

}  // namespace kv::cli
