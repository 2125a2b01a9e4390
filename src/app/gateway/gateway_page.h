// The "Gateway" page: the whole gateway at once over the window's link. Read it (with progress
// and Cancel), save and open its configuration as a file, compare the configuration on the page
// with the last reading, apply it and verify it, edit it in place, and hand over a commissioning
// report as a PDF.
//
// The tables show the configuration on the page: the one Save writes and Apply applies. A read
// puts the gateway's there, unless the page holds a file or edits of the technician's: then the
// reading is kept beside it for Compare. A verified apply puts the gateway as read back there.
#pragma once
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/gateway/apply_dialog.h"
#include "app/gateway/channel_table_model.h"
#include "app/gateway/job_runner.h"
#include "app/gateway/report_builder.h"
#include "app/gateway/system_table_model.h"
#include "config/config_file.h"
#include "gateway/gateway_config.h"

class TForm1;

class GatewayPage : public QWidget {
 public:
  explicit GatewayPage(TForm1& form, QWidget* parent = nullptr);
  ~GatewayPage() override;

  QLabel* GatewayLink = nullptr;  // the window's link and, once read, the gateway's version
  QPushButton* GatewayRead = nullptr;
  QPushButton* GatewayCancel = nullptr;
  QProgressBar* GatewayProgress = nullptr;
  QPushButton* GatewayOpen = nullptr;
  QPushButton* GatewaySave = nullptr;
  QPushButton* GatewayCompare = nullptr;
  QPushButton* GatewayApply = nullptr;
  QPushButton* GatewayReport = nullptr;
  QLabel* GatewayShown = nullptr;    // what the tables show
  QLabel* GatewayOutcome = nullptr;  // the last job's or action's outcome, one line
  QTableView* GatewaySystem = nullptr;
  QTableView* GatewayChannels = nullptr;
  QListWidget* GatewayDifferences = nullptr;  // differences, notes, what did not take
  QPlainTextEdit* GatewayReportNotes = nullptr;

  // ---- Handlers ------------------------------------------------------------------------------
  void GatewayReadClick();
  void GatewayCancelClick();
  void GatewaySaveClick();
  void GatewayOpenClick();
  void GatewayCompareClick();
  void GatewayApplyClick();
  void GatewayReportClick();

  // ---- What the page asks and tells; tests put their own here --------------------------------
  std::function<QString()> askOpenPath;  // an empty path cancels
  std::function<QString()> askSavePath;
  std::function<QString()> askReportPath;
  std::function<ApplyAnswer(const ApplyQuestion&)> confirmApply;
  std::function<void(const QString&)> showError;
  std::function<QDateTime()> now;

  const kv::config::ConfigFile& configuration() const { return file_; }
  const std::optional<kv::gw::GatewayConfig>& reading() const { return reading_; }
  SystemTableModel* systemModel() const { return systemModel_; }
  ChannelTableModel* channelModel() const { return channelModel_; }
  GatewayJobRunner& runner() { return *runner_; }
  // The report as it would be written now.
  ReportContent reportContent() const;

 protected:
  // The link may have been changed on another page meanwhile.
  void showEvent(QShowEvent* event) override;

 private:
  // Where the configuration on the page came from: a read (or a verified apply's read-back), or a
  // file (or edits of nothing).
  enum class Source { None, Reading, File };
  enum class Tone { Plain, Good, Bad };

  void build();
  void refreshLink();
  void refreshButtons();
  void setOutcome(const QString& words, const QStringList& lines = {}, Tone tone = Tone::Plain);
  // The progress bar once a job has ended: all its steps, or where it stopped.
  void endProgress(bool whole);
  // The configuration on the page was replaced: tables, what they show, comparison cleared.
  void replaceConfiguration(const kv::config::ConfigFile& file, Source source,
                            const QString& shown);
  void markEdited();
  void highlight(const std::vector<kv::gw::Difference>& differences);
  void stepped(const JobStep& step);
  void readDone(const ReadOutcome& outcome);
  void applied(const ApplyOutcome& outcome);
  QString timeOfDay(const QDateTime& at) const;

  TForm1& form_;
  std::unique_ptr<GatewayJobRunner> runner_;
  kv::config::ConfigFile file_;  // the configuration on the page
  Source source_ = Source::None;
  bool edited_ = false;
  QString shownWords_;                            // where the configuration on the page came from
  std::optional<kv::gw::GatewayConfig> reading_;  // the gateway's last whole reading
  QDateTime readAt_;
  QString readLink_;
  bool comparing_ = false;  // the tables show the differences from the reading
  QString lastLink_;        // of the last job
  JobStep lastStep_;        // of the job under way or the last one
  QString applyOutcome_;
  QStringList applyDetails_;
  QDateTime appliedAt_;
  SystemTableModel* systemModel_ = nullptr;
  ChannelTableModel* channelModel_ = nullptr;
};
