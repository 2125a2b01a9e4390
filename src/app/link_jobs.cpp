// Jobs of the exchange engine on the window's link. A job borrows the link that ComboBox2
// selects and gives it back when it ends; an operator command on the original pages takes it
// back first, so that every command runs exactly as it does without a job. A job that switched
// the gateway to "Transparent Mode" and was stopped leaves its mode to put back: that restore
// runs at once, cannot be stopped, and the operator's commands wait for it.
#include <QCloseEvent>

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
  if (restoring_) return;  // one exchange, and the gateway must not stay in transparent mode
  Engine.stop(reason);
  // The stopped job's report may have started the restore of the gateway's mode.
  if (!Engine.running()) giveLinkBack();
}

bool TForm1::TakeLinkFor(std::function<void()> command) {
  if (Engine.running() && !restoring_) StopJob(kStoppedByCommand);
  if (!restoring_) return true;
  afterRestore_.push_back(std::move(command));
  return false;
}

void TForm1::RestoreMode(const kv::jobs::ModeOutcome& outcome,
                         std::function<void(const kv::jobs::ModeOutcome&)> onDone) {
  auto finish = [this, onDone = std::move(onDone)](const kv::jobs::ModeOutcome& restored) {
    restoring_ = false;
    if (onDone) onDone(restored);
    if (restored.restore == kv::jobs::ModeOutcome::Restore::Failed)
      ShowMessage(QString::fromStdString(kv::jobs::ModeOutcomeWords(restored)));
    // The commands that waited, in the order the operator gave them.
    for (auto& command : std::exchange(afterRestore_, {}))
      if (command) Guard(command);
  };
  restoring_ = true;
  if (RunJob(kv::jobs::RestoreModeJob(outcome, JobLink(), finish))) return;
  kv::jobs::ModeOutcome refused = outcome;
  refused.restore = kv::jobs::ModeOutcome::Restore::Failed;
  refused.words = "another job holds the link";
  finish(refused);
}

void TForm1::GiveBack(std::vector<kv::jobs::FixedInstrument> fixed,
                      const kv::jobs::ModeOutcome& outcome, int preambleSetting,
                      std::function<void(const kv::jobs::GiveBack&)> onDone) {
  auto finish = [this, onDone = std::move(onDone)](const kv::jobs::GiveBack& back) {
    restoring_ = false;
    if (onDone) onDone(back);
    QStringList words;
    for (const kv::jobs::Released& r : back.released)
      if (!r.confirmed) words << QString::fromStdString(r.words);
    if (back.mode.restore == kv::jobs::ModeOutcome::Restore::Failed)
      words << QString::fromStdString(kv::jobs::ModeOutcomeWords(back.mode));
    if (!words.isEmpty()) ShowMessage(words.join(QLatin1Char('\n')));
    for (auto& command : std::exchange(afterRestore_, {}))
      if (command) Guard(command);
  };
  restoring_ = true;
  if (RunJob(kv::jobs::GiveBackJob(fixed, outcome, JobLink(), preambleSetting, finish))) return;
  kv::jobs::GiveBack refused;
  for (const kv::jobs::FixedInstrument& f : fixed)
    refused.released.push_back({f.channel, f.milliamperes, false,
                                "another job holds the link: " +
                                    kv::jobs::MayBeFixedWords(f.channel, f.milliamperes)});
  refused.mode = outcome;
  refused.mode.restore = kv::jobs::ModeOutcome::Restore::Failed;
  refused.mode.words = "another job holds the link";
  finish(refused);
}

kv::jobs::LinkKind TForm1::JobLink() const {
  return SerialSelected() ? kv::jobs::LinkKind::Serial : kv::jobs::LinkKind::Tcp;
}

bool TForm1::LinkOpen() const { return SerialSelected() ? SerialOpen : ClientSocket1.connected(); }

QString TForm1::LinkWords() const {
  if (SerialSelected()) {
    return QStringLiteral("%1 %2, %3 baud, parity %4%5")
        .arg(ComboBox2->Text(), SPREALCOM->Text(), ComboBox11->Text(), ComboBox10->Text(),
             SerialOpen ? QString() : QStringLiteral(" (not open)"));
  }
  return QStringLiteral("%1 %2:%3%4")
      .arg(ComboBox2->Text(), Edit2->text(), Edit34->text(),
           ClientSocket1.connected() ? QString() : QStringLiteral(" (not connected)"));
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (Engine.running()) StopJob(kStoppedByClosing);
  if (restoring_) {
    // The window closes once the gateway is back in its working mode (or cannot be reached).
    event->ignore();
    afterRestore_.push_back([this] { close(); });
    return;
  }
  QMainWindow::closeEvent(event);
}

void TForm1::giveLinkBack() {
  serialEnginePort_.detach();
  tcpEnginePort_.detach();
}
