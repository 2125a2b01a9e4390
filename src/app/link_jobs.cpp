// Jobs of the exchange engine on the window's link. A job borrows the link that ComboBox2
// selects and gives it back when it ends; an operator command on the original pages takes it
// back first, so that every command runs exactly as it does without a job.
#include "app/form.h"

bool TForm1::RunJob(kv::engine::Job job) {
  if (Engine.running()) return false;
  giveLinkBack();
  job.onDone = [this, onDone = std::move(job.onDone)](const kv::engine::JobReport& report) {
    giveLinkBack();
    if (onDone) onDone(report);
  };
  if (SerialSelected())
    serialEnginePort_.attach();
  else
    tcpEnginePort_.attach();
  if (Engine.start(std::move(job))) return true;
  giveLinkBack();
  return false;
}

void TForm1::StopJob(const std::string& reason) {
  Engine.stop(reason);
  giveLinkBack();
}

void TForm1::StopJobForCommand() {
  if (Engine.running()) StopJob(kStoppedByCommand);
}

void TForm1::giveLinkBack() {
  serialEnginePort_.detach();
  tcpEnginePort_.detach();
}
