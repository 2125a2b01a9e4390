// The "Monitor" page: the gateway's registers live, in the instruments' values, in a table and
// on a trend chart, recorded to CSV, with a poll utility's statistics. It polls through a job
// of the exchange engine on the window's link, so the link is the page's while it polls and an
// operator command on the original pages stops it. The window's controls are not the page's
// business: what it needs of the window comes through MonitorSources.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/monitor/trend_chart.h"
#include "app/monitor/values_table.h"
#include "codec/csv_writer.h"
#include "engine/job.h"
#include "gateway/gateway_config.h"
#include "jobs/link_kind.h"
#include "jobs/modbus_job.h"
#include "clock/clock.h"
#include "link/timer.h"
#include "monitor/channel_readings.h"
#include "monitor/poll_job.h"
#include "monitor/poll_statistics.h"

struct MonitorSources {
  // Runs a job on the window's link (false while another runs); stops the one that runs.
  std::function<bool(kv::engine::Job)> runJob;
  std::function<void(const std::string& reason)> stopJob;
  // The link the window has selected, and what keeps it from polling ("the serial port is not
  // open"), if anything.
  std::function<kv::jobs::LinkKind()> link;
  std::function<std::optional<QString>()> linkProblem;
  // The slave address to poll, as the window knows it (text).
  std::function<QString()> slaveAddress;
  // A channel's formats and coefficients where the window shows them; nothing: the page reads
  // them from the gateway before it polls.
  std::function<std::optional<kv::modbus::ChannelSettings>(int channel)> channelSettings;
  // The file to record into; empty when the operator chose none.
  std::function<QString()> chooseRecordFile;
};

class MonitorPage : public QWidget {
 public:
  // How often the table, the statistics and the chart are brought up to date while polling:
  // polls may come far faster than anyone can read.
  static constexpr kv::Millis kRefreshMs = 200;
  // The chart is redrawn less often: drawing its lines is the dearest part of a refresh.
  static constexpr kv::Millis kChartRefreshMs = 1000;
  static constexpr const char* kStoppedByOperator = "stopped";

  MonitorPage(MonitorSources sources, kv::Clock& clock, char decimalSeparator,
              QWidget* parent = nullptr);
  ~MonitorPage() override;

  std::array<QCheckBox*, kv::gw::kChannelCount> MonitorChannels{};  // "MonitorChannel1".."8"
  QLineEdit* MonitorSlave = nullptr;
  QComboBox* MonitorInterval = nullptr;  // "as fast as possible", "100 ms", ... typed too
  QPushButton* MonitorStart = nullptr;
  QPushButton* MonitorStop = nullptr;
  QPushButton* MonitorRecord = nullptr;
  QLabel* MonitorStatus = nullptr;
  QLabel* MonitorStatistics = nullptr;
  ValuesTable* MonitorValues = nullptr;
  TrendChart* Trend = nullptr;

  // The window's slave address changed (a gateway reading, or the MODBUS test's field).
  void offerSlaveAddress(const QString& text);
  // Where "Record..." asks for the file (a dialog in the program, a fixed path in tests).
  void setRecordFileChooser(std::function<QString()> choose) {
    sources_.chooseRecordFile = std::move(choose);
  }
  bool polling() const { return polling_; }
  // Told of every poll after the page has taken it (the benchmarks time the polls with it).
  std::function<void(const kv::monitor::Poll&)> afterPoll;
  bool recording() const { return csv_.has_value(); }
  const kv::monitor::PollStatistics& statistics() const { return statistics_; }

 private:
  enum class Phase { Idle, ReadingFormats, Polling };

  void start();
  void stop();
  // A value put on the trend chart or taken off it, its swatch in the table with it.
  void chart(int channel, int value, bool charted);
  void toggleRecording();
  void readFormats(std::vector<int> unknown);
  void startPolling();
  void polled(const kv::monitor::Poll& poll);
  void ended(const std::string& what, const kv::engine::JobReport& report);
  void setPhase(Phase phase);
  void refresh();
  void showStatus(const QString& text);
  // Wall-clock time of a moment on the program's clock: monotonic, so the chart never jumps.
  std::chrono::system_clock::time_point wallAt(kv::Millis at) const;

  MonitorSources sources_;
  kv::Clock& clock_;
  char decimalSeparator_;
  kv::Timer refreshTimer_;
  std::chrono::system_clock::time_point wallBase_;
  kv::Millis clockBase_ = 0;
  kv::jobs::TransactionIds transactions_;

  Phase phase_ = Phase::Idle;
  bool polling_ = false;
  kv::monitor::PollSetup setup_;
  kv::monitor::SettingsTable settings_{};
  kv::monitor::PollStatistics statistics_;
  std::vector<kv::monitor::ChannelReading> latest_;  // of the last poll, not yet shown
  std::array<std::optional<kv::Millis>, kv::gw::kChannelCount> lastGoodAt_{};
  bool dirty_ = false;
  std::optional<kv::Millis> chartDrawnAt_;
  std::ofstream file_;
  std::optional<kv::CsvWriter> csv_;
};
