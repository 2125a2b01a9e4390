/*
 * Polls the gateway's channels and shows the results, in four steps. Start checks the operator's
 * setup and, when some ticked channel's formats or coefficients are unknown, first reads them with
 * a job. It then runs a poll job on the link that `sources_` lends. Each poll updates the
 * statistics, the latest readings, the trend and any CSV record, and only marks the view dirty. A
 * refresh timer redraws the table at its own pace and the chart at a slower one, while `setPhase`
 * keeps the buttons in step with Idle, ReadingFormats and Polling.
 */
#include "app/monitor/monitor_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/monitor/trend_pens.h"
#include "codec/iso_time.h"
#include "jobs/read_job.h"
#include "jobs/register_meaning.h"
#include "monitor/poll_record.h"

namespace {

// The editable combo's choices. `IntervalOf` matches the first entry's exact text as 0 and reads
// every other entry as a number of milliseconds.
const char* const kIntervals[] = {"as fast as possible",
                                  "100 ms",
                                  "200 ms",
                                  "500 ms",
                                  "1000 ms",
                                  "2000 ms",
                                  "5000 ms",
                                  "10000 ms"};
// An index into `kIntervals`, not a number of milliseconds.
constexpr int kDefaultInterval = 4;  // "1000 ms"
// The largest typed interval accepted, in milliseconds: 3600000 ms is one hour.
constexpr int kLongestInterval = 3600000;

QString Text(const std::string& text) { return QString::fromStdString(text); }

QString ChannelList(const std::vector<int>& channels) {
  QStringList names;
  for (int c : channels) names << Text(kv::monitor::ChannelName(c));
  return names.join(QStringLiteral(", "));
}

// Decimal only, with blanks trimmed: " 17 " gives 17, while "256", "-1" or "0x11" give none.
std::optional<int> SlaveOf(const QString& text) {
  bool ok = false;
  const int slave = text.trimmed().toInt(&ok, 10);
  if (!ok || slave < 0 || slave > 255) return std::nullopt;
  return slave;
}

// "as fast as possible" is 0; otherwise a number of milliseconds, " ms" or not.
std::optional<kv::Millis> IntervalOf(QString text) {
  // Trace: "500 ms" loses "ms", leaving "500 ", which trims to 500. "ms" alone leaves an empty
  // text, which fails `toInt` and gives none.
  text = text.trimmed();
  if (text == QLatin1String(kIntervals[0])) return 0;
  if (text.endsWith(QLatin1String("ms"))) text.chop(2);
  bool ok = false;
  const int ms = text.trimmed().toInt(&ok, 10);
  if (!ok || ms < 0 || ms > kLongestInterval) return std::nullopt;
  return ms;
}

// "-" stands for a time not measured yet, such as before the first reply.
QString Ms(const std::optional<kv::Millis>& value) {
  return value ? QString::number(*value) : QStringLiteral("-");
}

// The mean has one decimal, so 12.345 shows as "12.3". Missing times show "-".
QString StatisticsText(const kv::monitor::PollStatistics& s) {
  const auto mean = s.meanResponse();
  return QStringLiteral(
             "Requests %1, good replies %2\nTime-outs %3, CRC errors %4\n"
             "Exceptions %5, other errors %6\nResponse time (ms): last %7, "
             "min %8, mean %9, max %10")
      .arg(s.requests)
      .arg(s.good)
      .arg(s.timeOuts)
      .arg(s.crcErrors)
      .arg(s.exceptions)
      .arg(s.otherErrors)
      .arg(Ms(s.lastResponse), Ms(s.minResponse),
           mean ? QString::number(*mean, 'f', 1) : QStringLiteral("-"), Ms(s.maxResponse));
}

}  // namespace

// `wallBase_` and `clockBase_` are taken together, so `wallAt` can turn any later clock reading
// into wall time.
MonitorPage::MonitorPage(MonitorSources sources, kv::Clock& clock, char decimalSeparator,
                         QWidget* parent)
    : QWidget(parent),
      sources_(std::move(sources)),
      clock_(clock),
      decimalSeparator_(decimalSeparator),
      refreshTimer_(clock, kRefreshMs),
      wallBase_(std::chrono::system_clock::now()),
      clockBase_(clock.now()) {
  setObjectName(QStringLiteral("MonitorPage"));

  auto* what = new QGroupBox(QStringLiteral("What to poll"));
  auto* whatLayout = new QGridLayout(what);
  auto* channels = new QGridLayout;
  channels->setHorizontalSpacing(2);
  channels->setVerticalSpacing(4);
  // Four boxes to a row: index 5 goes to row 1, column 1, with caption "6". Every box starts
  // ticked.
  for (std::size_t c = 0; c < MonitorChannels.size(); ++c) {
    auto* box = new QCheckBox(QString::number(c + 1));
    box->setObjectName(QStringLiteral("MonitorChannel%1").arg(c + 1));
    box->setChecked(true);
    channels->addWidget(box, static_cast<int>(c / 4), static_cast<int>(c % 4));
    MonitorChannels[c] = box;
  }
  whatLayout->addWidget(new QLabel(QStringLiteral("Channels:")), 0, 0, Qt::AlignTop);
  whatLayout->addLayout(channels, 0, 1);
  MonitorSlave = new QLineEdit;
  MonitorSlave->setObjectName(QStringLiteral("MonitorSlave"));
  whatLayout->addWidget(new QLabel(QStringLiteral("Slave address:")), 1, 0);
  whatLayout->addWidget(MonitorSlave, 1, 1);
  MonitorInterval = new QComboBox;
  MonitorInterval->setObjectName(QStringLiteral("MonitorInterval"));
  MonitorInterval->setEditable(true);
  for (const char* interval : kIntervals) MonitorInterval->addItem(QString::fromLatin1(interval));
  MonitorInterval->setCurrentIndex(kDefaultInterval);
  whatLayout->addWidget(new QLabel(QStringLiteral("Poll interval:")), 2, 0);
  whatLayout->addWidget(MonitorInterval, 2, 1);

  MonitorStart = new QPushButton(QStringLiteral("Start"));
  MonitorStart->setObjectName(QStringLiteral("MonitorStart"));
  MonitorStop = new QPushButton(QStringLiteral("Stop"));
  MonitorStop->setObjectName(QStringLiteral("MonitorStop"));
  MonitorRecord = new QPushButton(QStringLiteral("Record..."));
  MonitorRecord->setObjectName(QStringLiteral("MonitorRecord"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(MonitorStart);
  buttons->addWidget(MonitorStop);
  buttons->addWidget(MonitorRecord);

  MonitorStatus = new QLabel(QStringLiteral("stopped"));
  MonitorStatus->setObjectName(QStringLiteral("MonitorStatus"));
  MonitorStatus->setWordWrap(true);
  MonitorStatus->setMinimumHeight(40);
  MonitorStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* statisticsBox = new QGroupBox(QStringLiteral("Statistics"));
  // Shows the zeroed statistics before any poll.
  MonitorStatistics = new QLabel(StatisticsText(statistics_));
  MonitorStatistics->setObjectName(QStringLiteral("MonitorStatistics"));
  MonitorStatistics->setWordWrap(true);
  (new QVBoxLayout(statisticsBox))->addWidget(MonitorStatistics);

  MonitorValues = new ValuesTable(decimalSeparator_);
  MonitorValues->setObjectName(QStringLiteral("MonitorValues"));
  Trend = new TrendChart;
  auto* trendBox = new QGroupBox(QStringLiteral("Trend"));
  (new QVBoxLayout(trendBox))->addWidget(Trend->Controls);

  auto* left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(what);
  left->addLayout(buttons);
  left->addWidget(MonitorStatus);
  left->addWidget(statisticsBox);
  left->addWidget(trendBox);
  left->addStretch();
  auto* leftPanel = new QWidget;
  leftPanel->setLayout(left);
  leftPanel->setFixedWidth(262);

  // All eight rows in sight; the chart takes the rest.
  MonitorValues->setMinimumHeight(MonitorValues->horizontalHeader()->sizeHint().height() +
                                  kv::gw::kChannelCount * 20 + 4);
  auto* right = new QSplitter(Qt::Vertical);
  right->addWidget(MonitorValues);
  right->addWidget(Trend);
  right->setStretchFactor(0, 0);
  right->setStretchFactor(1, 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(leftPanel);
  layout->addWidget(right, 1);

  connect(MonitorStart, &QPushButton::clicked, this, [this] { start(); });
  connect(MonitorStop, &QPushButton::clicked, this, [this] { stop(); });
  connect(MonitorRecord, &QPushButton::clicked, this, [this] { toggleRecording(); });
  // The table's chart ticks reach the trend only through `chart`, which also sets the swatch.
  MonitorValues->onChartChoice = [this](int channel, int value, bool charted) {
    chart(channel, value, charted);
  };
  refreshTimer_.onTimer = [this] { refresh(); };
  // The window's slave address at build time; later changes arrive through `offerSlaveAddress`.
  if (sources_.slaveAddress) offerSlaveAddress(sources_.slaveAddress());
  // Sets the starting enabled states: Start on, Stop off.
  setPhase(Phase::Idle);
}

// Stops the timer and drops the table's callback, so that neither calls into a page being
// destroyed.
MonitorPage::~MonitorPage() {
  refreshTimer_.stop();
  MonitorValues->onChartChoice = nullptr;
}

void MonitorPage::offerSlaveAddress(const QString& text) { MonitorSlave->setText(text); }

void MonitorPage::start() {
  // A second Start while reading formats or polling is ignored.
  if (phase_ != Phase::Idle) return;
  std::vector<int> channels;
  for (std::size_t c = 0; c < MonitorChannels.size(); ++c)
    if (MonitorChannels[c]->isChecked()) channels.push_back(static_cast<int>(c));
  const auto slave = SlaveOf(MonitorSlave->text());
  const auto interval = IntervalOf(MonitorInterval->currentText());
  // Checks run in order: channels, then slave, then interval, then link. The first failure goes to
  // the status line and nothing starts.
  if (channels.empty()) return showStatus(QStringLiteral("tick at least one channel"));
  if (!slave) return showStatus(QStringLiteral("the slave address is a number from 0 to 255"));
  if (!interval)
    return showStatus(
        QStringLiteral("the poll interval is a number of milliseconds, such as "
                       "1000, or \"as fast as possible\""));
  if (const auto problem = sources_.linkProblem ? sources_.linkProblem() : std::nullopt)
    return showStatus(*problem);

  // The trend is kept when the same channels are polled again and cleared when the set differs.
  if (channels != setup_.channels) Trend->clear();
  setup_ = {.slave = *slave, .channels = channels, .interval = *interval};
  MonitorValues->setChannels(channels);
  // Applies the table's existing chart choices to the trend for the channels now polled.
  for (int c : channels)
    for (int v = 0; v < kv::monitor::kValuesPerChannel; ++v)
      chart(c, v, MonitorValues->charted(c, v));
  // Statistics, ages and readings start fresh on each start.
  statistics_ = {};
  lastGoodAt_ = {};
  latest_.clear();

  // Channels whose settings the window already knows skip the read. If none is unknown, polling
  // starts at once.
  std::vector<int> unknown;
  for (int c : channels) {
    const auto known = sources_.channelSettings ? sources_.channelSettings(c) : std::nullopt;
    if (known)
      settings_[static_cast<std::size_t>(c)] = *known;
    else
      unknown.push_back(c);
  }
  if (unknown.empty()) return startPolling();
  readFormats(std::move(unknown));
}

// The callback copies `unknown` because it runs after this function has returned. It stores the
// settings it read and goes on to `startPolling`; a failed read returns to Idle.
void MonitorPage::readFormats(std::vector<int> unknown) {
  const QString names = ChannelList(unknown);
  kv::engine::Job job = kv::jobs::ChannelsReadJob(
      sources_.link(), unknown, nullptr, [this, unknown](const kv::jobs::ReadResult& read) {
        if (!read.status.done()) {
          setPhase(Phase::Idle);
          return showStatus(QStringLiteral("reading the formats: ") + Text(read.status.words));
        }
        for (int c : unknown) {
          const auto index = static_cast<std::size_t>(c);
          settings_[index] = kv::jobs::ChannelSettingsOf(read.config.channels[index]);
        }
        startPolling();
      });
  // A refused job leaves the phase unchanged, which is Idle here.
  if (!sources_.runJob(std::move(job)))
    return showStatus(QStringLiteral("the link is busy with another job"));
  // The phase is set only once the job has been accepted.
  setPhase(Phase::ReadingFormats);
  showStatus(QStringLiteral("reading the formats and coefficients of ") + names +
             QStringLiteral(" from the gateway"));
}

void MonitorPage::startPolling() {
  // Each poll calls `polled`. The end of the job reaches `ended` with "polling" as the prefix for
  // a halt.
  kv::engine::Job job = kv::monitor::PollJob(
      sources_.link(), setup_, transactions_, clock_,
      [this](const kv::monitor::Poll& poll) { polled(poll); },
      [this](const kv::engine::JobReport& report) { ended("polling", report); });
  // Returning to Idle matters when this runs after the format read, whose phase would otherwise
  // stay ReadingFormats.
  if (!sources_.runJob(std::move(job))) {
    setPhase(Phase::Idle);
    return showStatus(QStringLiteral("the link is busy with another job"));
  }
  setPhase(Phase::Polling);
  // An interval of 0 reads "as fast as the link allows"; an interval of 1000 reads "every 1000
  // ms".
  const QString every = setup_.interval == 0 ? QStringLiteral("as fast as the link allows")
                                             : QStringLiteral("every %1 ms").arg(setup_.interval);
  const QString link = sources_.link() == kv::jobs::LinkKind::Serial
                           ? QStringLiteral("MODBUS RTU on the serial port")
                           : QStringLiteral("MODBUS TCP");
  showStatus(QStringLiteral("polling %1 of slave %2 %3, %4")
                 .arg(ChannelList(setup_.channels))
                 .arg(setup_.slave)
                 .arg(every, link));
  // The refresh timer runs only while polling; `ended` stops it.
  refreshTimer_.start();
}

// One wall time serves both the trend points and the CSV timestamp of a poll. Only Measured values
// of good readings are plotted, and `lastGoodAt_` keeps clock time for the age column.
void MonitorPage::polled(const kv::monitor::Poll& poll) {
  statistics_.add(poll);
  const kv::Millis now = clock_.now();
  const auto wall = wallAt(now);
  const double wallMs = static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count());
  latest_ = kv::monitor::ReadingsOf(poll, settings_);
  for (const kv::monitor::ChannelReading& reading : latest_) {
    if (!reading.good) continue;
    lastGoodAt_[static_cast<std::size_t>(reading.channel)] = now;
    for (int v = 0; v < kv::monitor::kValuesPerChannel; ++v) {
      const kv::monitor::DecodedValue& value = reading.values[static_cast<std::size_t>(v)];
      if (value.state == kv::monitor::ValueState::Measured)
        Trend->add(reading.channel, v, wallMs, value.measured);
    }
  }
  // A line is written for every poll, bad readings included.
  if (csv_) kv::monitor::WritePollLine(*csv_, kv::IsoUtcText(wall), latest_);
  // The table and statistics are redrawn by the next `refresh`, not here.
  dirty_ = true;
  // `afterPoll` runs only after every update of this poll is done.
  if (afterPoll) afterPoll(poll);
}

// Stops the timer, draws the last state, then reports how the job ended. A halt is prefixed with
// `what`.
void MonitorPage::ended(const std::string& what, const kv::engine::JobReport& report) {
  refreshTimer_.stop();
  refresh();
  setPhase(Phase::Idle);
  switch (report.end) {
    case kv::engine::JobEnd::Finished: return showStatus(QStringLiteral("finished"));
    case kv::engine::JobEnd::Stopped: return showStatus(Text(report.words));
    case kv::engine::JobEnd::Halted: return showStatus(Text(what + " halted: " + report.words));
  }
}

// Only asks the window to stop the job. The page returns to Idle when the job's report arrives.
void MonitorPage::stop() {
  if (phase_ != Phase::Idle) sources_.stopJob(kStoppedByOperator);
}

// A second press ends the recording and closes the file.
void MonitorPage::toggleRecording() {
  if (csv_) {
    csv_.reset();
    file_.close();
    MonitorRecord->setText(QStringLiteral("Record..."));
    // Re-running `setPhase` makes the channel boxes follow the new recording state.
    setPhase(phase_);
    return showStatus(QStringLiteral("recording ended"));
  }
  const QString path = sources_.chooseRecordFile ? sources_.chooseRecordFile() : QString();
  if (path.isEmpty()) return;
  // An existing file is overwritten.
  file_.open(path.toStdString(), std::ios::binary | std::ios::trunc);
  // Clearing the failed stream's state lets a later open of another file work.
  if (!file_) {
    file_.clear();
    return showStatus(QStringLiteral("cannot write ") + path);
  }
  std::vector<int> channels = setup_.channels;
  // When idle, the columns come from the ticked boxes. Storing them in `setup_` also means a later
  // start with the same ticks keeps the trend.
  if (phase_ == Phase::Idle) {
    channels.clear();
    for (std::size_t c = 0; c < MonitorChannels.size(); ++c)
      if (MonitorChannels[c]->isChecked()) channels.push_back(static_cast<int>(c));
    setup_.channels = channels;
  }
  // Each line is flushed as written.
  csv_.emplace(file_, kv::CsvFlush::EachLine);
  kv::monitor::WritePollTitles(*csv_, channels);
  MonitorRecord->setText(QStringLiteral("Stop recording"));
  setPhase(phase_);
  showStatus(QStringLiteral("recording ") + ChannelList(channels) + QStringLiteral(" to ") + path);
}

// The one place that sets the enabled states. `polling_` is cached for the chart throttle in
// `refresh`.
void MonitorPage::setPhase(Phase phase) {
  phase_ = phase;
  polling_ = phase == Phase::Polling;
  const bool idle = phase == Phase::Idle;
  MonitorStart->setEnabled(idle);
  MonitorStop->setEnabled(!idle);
  MonitorSlave->setEnabled(idle);
  MonitorInterval->setEnabled(idle);
  // A recording's columns are its channels: they stay while it runs.
  for (QCheckBox* box : MonitorChannels) box->setEnabled(idle && !csv_);
}

// The table and statistics are redrawn only when a poll came since the last refresh. Ages change
// on every tick; the chart waits `kChartRefreshMs` between draws while polling.
void MonitorPage::refresh() {
  const kv::Millis now = clock_.now();
  if (dirty_) {
    for (const kv::monitor::ChannelReading& reading : latest_) {
      if (reading.good)
        MonitorValues->showReading(reading, settings_[static_cast<std::size_t>(reading.channel)]);
      else
        MonitorValues->showStatus(reading.channel, Text(reading.status));
    }
    MonitorStatistics->setText(StatisticsText(statistics_));
    dirty_ = false;
  }
  for (int c : MonitorValues->channels()) {
    const auto at = lastGoodAt_[static_cast<std::size_t>(c)];
    // A channel with no good reply yet shows no age.
    MonitorValues->showAge(c, at ? std::optional<kv::Millis>(now - *at) : std::nullopt);
  }
  // Always at the end of polling, so the chart shows the last poll.
  if (polling_ && chartDrawnAt_ && now - *chartDrawnAt_ < kChartRefreshMs) return;
  // Records when the chart was last drawn, which the throttle above measures from.
  chartDrawnAt_ = now;
  const auto wall = wallAt(now).time_since_epoch();
  Trend->refresh(
      static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()));
}

// Unticking clears the swatch with an empty icon.
void MonitorPage::chart(int channel, int value, bool charted) {
  Trend->setShown(channel, value, charted);
  MonitorValues->setLineSwatch(channel, value, charted ? TrendSwatch(channel, value) : QIcon());
}

void MonitorPage::showStatus(const QString& text) { MonitorStatus->setText(text); }

// For example, with `clockBase_` at 5000 and `at` at 7500, the result is `wallBase_` plus 2500 ms.
std::chrono::system_clock::time_point MonitorPage::wallAt(kv::Millis at) const {
  return wallBase_ + std::chrono::milliseconds(at - clockBase_);
}
