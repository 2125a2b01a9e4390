// The "Instruments" page: the HART instruments behind the gateway's channels, read through the
// gateway's transparent mode inside the mode guard. "Read instruments" fills one row per channel
// with what each instrument says of itself; the command panel sends one universal command to one
// channel's instrument and shows its reply as named fields. While the page reads, the gateway
// does not answer the control system, so the operator confirms first, and the gateway's working
// mode is always put back: by the job, or, after a stop, by the window before anything else.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/instruments/command_panel.h"
#include "engine/job.h"
#include "gateway/gateway_config.h"
#include "jobs/instruments_job.h"
#include "jobs/link_kind.h"
#include "jobs/mode_guard.h"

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
};

class InstrumentsPage : public QWidget {
 public:
  static constexpr const char* kCancelled = "cancelled";
  // The table's columns, in order.
  enum Column {
    kChannel, kTag, kDescriptor, kManufacturer, kDeviceType, kDeviceId, kHartRevision, kRange,
    kTransferFunction, kDamping, kPv, kLoopCurrent, kStatus, kColumnCount
  };

  InstrumentsPage(InstrumentsSources sources, char decimalSeparator, QWidget* parent = nullptr);

  std::array<QCheckBox*, kv::gw::kChannelCount> InstrumentChannels{};  // "InstrumentChannel1".."8"
  QPushButton* InstrumentsRead = nullptr;
  QPushButton* InstrumentsCancel = nullptr;
  QProgressBar* InstrumentsProgress = nullptr;
  QLabel* InstrumentsStatus = nullptr;  // the step under way, then the outcome
  QLabel* InstrumentsMode = nullptr;    // what became of the gateway's working mode; red at risk
  QTableWidget* InstrumentsTable = nullptr;
  CommandPanel* Command = nullptr;

  // Asked before every job that switches the gateway's mode; true goes on. A dialog in the
  // program, the test's answer in tests.
  std::function<bool(const QString& question)> confirm;

  bool running() const { return running_; }
  // The question asked before a job, with the link in words.
  QString question() const;

 private:
  void read();
  void send(const CommandRequest& request);
  bool start(kv::jobs::InstrumentPlan plan, const QString& task);
  void ended(const kv::jobs::InstrumentsResult& result);
  void showReading(const kv::jobs::InstrumentReading& reading);
  void showMode(const kv::jobs::ModeOutcome& mode);
  void showStatus(const QString& text, bool bad = false);
  void setRunning(bool running);

  InstrumentsSources sources_;
  char decimalSeparator_;
  bool running_ = false;
  bool sending_ = false;  // the command panel's job, not a read
};
