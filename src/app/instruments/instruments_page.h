// The "Instruments" page: the HART instruments behind the gateway's channels, read through the
// gateway's transparent mode inside the mode guard. "Read instruments" fills one row per channel
// with what each instrument says of itself; "Check loops" proves, channel by channel, that what
// each instrument measures is what the control system reads from the gateway's registers, and
// puts the verdict beside the row; the command panel sends one universal command to one
// channel's instrument and shows its reply as named fields; the configure panel writes an
// instrument's tag, range, units and damping and reads each back. While the page reads, the gateway
// does not answer the control system, so the operator confirms first, and the gateway's working
// mode is always put back: by the job, or, after a stop, by the window before anything else.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/instruments/command_panel.h"
#include "app/instruments/configure_panel.h"
#include "app/instruments/current_test_panel.h"
#include "app/instruments/loop_check_bar.h"
#include "engine/job.h"
#include "gateway/gateway_config.h"
#include "jobs/fixed_current.h"
#include "jobs/instruments_job.h"
#include "jobs/link_kind.h"
#include "jobs/mode_guard.h"
#include "loopcheck/current_test_job.h"
#include "loopcheck/loop_check_job.h"

struct InstrumentsSources {
  // Runs a job on the window's link (false while another runs); stops the one that runs.
  std::function<bool(kv::engine::Job)> runJob;
  std::function<void(const std::string& reason)> stopJob;
  // Puts back the mode a stopped job left (the window's RestoreMode).
  std::function<void(const kv::jobs::ModeOutcome&,
                     std::function<void(const kv::jobs::ModeOutcome&)>)>
      restoreMode;
  std::function<kv::jobs::LinkKind()> link;
  std::function<bool()> linkOpen;
  std::function<QString()> linkWords;
  // The preamble setting of "Transparent Mode"; none when its field holds no valid setting.
  std::function<std::optional<int>()> preambleSetting;
  // What the registers mean, when the window knows it all (the "Gateway" page's last complete
  // reading); none: the loop check reads it.
  std::function<std::optional<kv::gw::GatewayConfig>()> settings;
  // Keeps a loop check's result for the report.
  std::function<void(const kv::loopcheck::LoopCheckResult&)> keepLoopCheck;
  // Keeps each instrument configured, as found and as left, for the report.
  std::function<void(const kv::jobs::InstrumentConfiguration&)> keepConfiguration;
  // Gives a stopped loop current test's instruments back, then the mode (the window's GiveBack).
  std::function<void(std::vector<kv::jobs::FixedInstrument>, const kv::jobs::ModeOutcome&, int,
                     std::function<void(const kv::jobs::GiveBack&)>)>
      giveBack;
  // Keeps the last loop current test for the report.
  std::function<void(const kv::loopcheck::CurrentTestResult&)> keepCurrentTest;
  // A message box: what must not be missed.
  std::function<void(const QString&)> alert;
};

class InstrumentsPage : public QWidget {
 public:
  static constexpr const char* kCancelled = "cancelled";
  // The table's columns, in order.
  enum Column {
    kChannel,
    kTag,
    kDescriptor,
    kManufacturer,
    kDeviceType,
    kDeviceId,
    kHartRevision,
    kRange,
    kTransferFunction,
    kDamping,
    kPv,
    kLoopCurrent,
    kStatus,
    // The loop check: the first value that failed, else the PV; and the channel's verdict.
    kCheckValue,
    kCheckHart,
    kCheckModbus,
    kCheckDifference,
    kCheckVerdict,
    kColumnCount
  };

  InstrumentsPage(InstrumentsSources sources, char decimalSeparator, QWidget* parent = nullptr);

  std::array<QCheckBox*, kv::gw::kChannelCount> InstrumentChannels{};  // "InstrumentChannel1".."8"
  QPushButton* InstrumentsRead = nullptr;
  QPushButton* InstrumentsCancel = nullptr;
  QProgressBar* InstrumentsProgress = nullptr;
  QLabel* InstrumentsStatus = nullptr;  // the step under way, then the outcome
  QLabel* InstrumentsMode = nullptr;    // what became of the gateway's working mode; red at risk
  QTableWidget* InstrumentsTable = nullptr;
  LoopCheckBar* Check = nullptr;
  // One tab each: the channels' table, the command panel and the configure panel.
  QTabWidget* InstrumentsTools = nullptr;
  CommandPanel* Command = nullptr;
  ConfigurePanel* Configure = nullptr;
  CurrentTestPanel* Current = nullptr;

  // Asked before every job that switches the gateway's mode; true goes on. A dialog in the
  // program, the test's answer in tests. The title names what is about to run.
  std::function<bool(const QString& title, const QString& question)> confirm;

  bool running() const { return running_; }
  // The question asked before a read or a command, with the link in words.
  QString question() const;
  // The one asked before a loop check: also for about how long.
  QString checkQuestion(const kv::loopcheck::LoopCheckPlan& plan) const;
  // The one asked before a loop current test: the outputs forced, and for about how long.
  QString currentQuestion(const kv::loopcheck::CurrentTestPlan& plan) const;
  // The one asked before a write: the changes, one per line, and the link.
  QString writeQuestion(int channel, const QStringList& changes) const;

 private:
  enum class Task { Read, Send, Check, ReadSettings, Configure, CurrentTest };

  void read();
  void send(const CommandRequest& request);
  void check();
  void readSettings(int channel);
  void configure();
  void configured(const kv::jobs::ConfigureResult& result);
  void testCurrent();
  void currentTested(kv::loopcheck::CurrentTestResult result);
  void showCurrentOutcome(const kv::loopcheck::CurrentTestResult& result);
  // Refused (false, told in the status line) when the link is not open or the preamble setting
  // is not valid; then the operator's answer to `question`.
  std::optional<int> ready(const QString& title, const QString& question);
  bool run(kv::engine::Job job, Task task);
  void ended(const kv::jobs::InstrumentsResult& result);
  void checked(const kv::loopcheck::LoopCheckResult& result);
  void restoreIfPending(const kv::jobs::ModeOutcome& mode);
  void showCheck(const kv::loopcheck::ChannelResult& channel);
  void fitColumns();
  std::vector<int> tickedChannels() const;
  kv::jobs::ProgressFn progress(const QString& task);
  void showReading(const kv::jobs::InstrumentReading& reading);
  void showMode(const kv::jobs::ModeOutcome& mode);
  void showStatus(const QString& text, bool bad = false);
  void setRunning(bool running);

  InstrumentsSources sources_;
  char decimalSeparator_;
  bool running_ = false;
  Task task_ = Task::Read;
  kv::jobs::TransactionIds ids_;  // the loop check's MODBUS TCP requests
  int preambles_ = 0;             // of the job under way
};
