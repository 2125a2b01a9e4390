/*
 * Runs the instrument jobs of the page and shows their outcomes. Each action follows the same
 * path. A handler builds a plan, and ready() checks that no job runs, that the link is open and
 * that the preamble setting is valid, then asks the operator. run() hands the job to the window
 * through sources_ and records its Task. The job's callback (ended, checked, configured or
 * currentTested) clears running_, fills the table or a panel, and then sees that the gateway's
 * mode is put back. The channel table keeps one row per gateway channel, and the row index is the
 * 0-based channel.
 */
#include "app/instruments/instruments_page.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/widgets/outcome_colours.h"
#include "jobs/configure_writes.h"
#include "jobs/instrument_settings_read.h"
#include "jobs/instrument_summary.h"
#include "loopcheck/value_text.h"

namespace {

// Headers in the logical order of Column, one per column.
const char* const kHeaders[InstrumentsPage::kColumnCount] = {
    "Channel",   "Tag",           "Descriptor", "Manufacturer",      "Device type",
    "Device id", "HART revision", "Range",      "Transfer function", "Damping",
    "PV",        "Loop current",  "Status",     "Checked",           "HART",
    "MODBUS",    "Difference",    "Loop check"};

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

InstrumentsPage::InstrumentsPage(InstrumentsSources sources, char decimalSeparator, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), decimalSeparator_(decimalSeparator) {
  setObjectName(QStringLiteral("InstrumentsPage"));
  auto* channels = new QHBoxLayout;
  channels->addWidget(new QLabel(QStringLiteral("Channels:")));
  for (std::size_t c = 0; c < InstrumentChannels.size(); ++c) {
    auto* box = new QCheckBox(QString::number(c + 1));
    box->setObjectName(QStringLiteral("InstrumentChannel%1").arg(c + 1));
    box->setChecked(true);
    channels->addWidget(box);
    InstrumentChannels[c] = box;
  }
  InstrumentsRead = new QPushButton(QStringLiteral("Read instruments"));
  InstrumentsRead->setObjectName(QStringLiteral("InstrumentsRead"));
  InstrumentsCancel = new QPushButton(QStringLiteral("Cancel"));
  InstrumentsCancel->setObjectName(QStringLiteral("InstrumentsCancel"));
  InstrumentsProgress = new QProgressBar;
  InstrumentsProgress->setObjectName(QStringLiteral("InstrumentsProgress"));
  // A range of 0 to 1 at 0 shows an empty bar until the first progress report.
  InstrumentsProgress->setRange(0, 1);
  InstrumentsProgress->setValue(0);
  channels->addSpacing(12);
  channels->addWidget(InstrumentsRead);
  channels->addWidget(InstrumentsCancel);
  channels->addWidget(InstrumentsProgress, 1);

  InstrumentsStatus = new QLabel(QStringLiteral("not read"));
  InstrumentsStatus->setObjectName(QStringLiteral("InstrumentsStatus"));
  InstrumentsStatus->setWordWrap(true);
  InstrumentsMode = new QLabel;
  InstrumentsMode->setObjectName(QStringLiteral("InstrumentsMode"));
  InstrumentsMode->setWordWrap(true);

  // The row count is fixed at the gateway's channel count, so results address rows directly by
  // channel.
  InstrumentsTable = new QTableWidget(kv::gw::kChannelCount, kColumnCount);
  InstrumentsTable->setObjectName(QStringLiteral("InstrumentsTable"));
  QStringList headers;
  for (const char* h : kHeaders) headers << QString::fromLatin1(h);
  InstrumentsTable->setHorizontalHeaderLabels(headers);
  InstrumentsTable->verticalHeader()->hide();
  InstrumentsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  InstrumentsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  InstrumentsTable->setSelectionMode(QAbstractItemView::SingleSelection);
  InstrumentsTable->setWordWrap(false);
  InstrumentsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  InstrumentsTable->verticalHeader()->setDefaultSectionSize(
      InstrumentsTable->fontMetrics().height() + 4);
  InstrumentsTable->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < kv::gw::kChannelCount; ++row)
    for (int column = 0; column < kColumnCount; ++column)
      InstrumentsTable->setItem(
          row, column,
          new QTableWidgetItem(column == kChannel ? QString::number(row + 1) : QString()));
  // The loop check's verdict matters most once there is one: it shows right after the tag.
  QHeaderView* header = InstrumentsTable->horizontalHeader();
  // moveSection changes only the order shown: logical indices stay as in Column, so code writing
  // to kCheckVerdict and the others still reaches the right cells. The check columns appear after
  // Tag in the order verdict, value, HART, MODBUS, difference.
  int visual = kTag + 1;
  for (int column : {kCheckVerdict, kCheckValue, kCheckHart, kCheckModbus, kCheckDifference})
    header->moveSection(header->visualIndex(column), visual++);
  InstrumentsTable->resizeColumnsToContents();
  // Every channel in sight without scrolling: eight rows are what the page is about.
  InstrumentsTable->setMinimumHeight(InstrumentsTable->horizontalHeader()->sizeHint().height() +
                                     kv::gw::kChannelCount *
                                         InstrumentsTable->verticalHeader()->defaultSectionSize() +
                                     InstrumentsTable->horizontalScrollBar()->sizeHint().height() +
                                     2 * InstrumentsTable->frameWidth());

  Check = new LoopCheckBar;
  Command = new CommandPanel;
  Configure = new ConfigurePanel(decimalSeparator_);
  Current = new CurrentTestPanel;
  // At the window's size the page has room for one table of eight or nine rows: the channels,
  // the command panel and the configure panel take turns.
  InstrumentsTools = new QTabWidget;
  InstrumentsTools->setObjectName(QStringLiteral("InstrumentsTools"));
  InstrumentsTools->addTab(InstrumentsTable, QStringLiteral("Channels"));
  InstrumentsTools->addTab(Command, QStringLiteral("Command"));
  InstrumentsTools->addTab(Configure, QStringLiteral("Configure"));
  InstrumentsTools->addTab(Current, QStringLiteral("Loop current"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(channels);
  layout->addWidget(Check);
  layout->addWidget(InstrumentsStatus);
  layout->addWidget(InstrumentsMode);
  layout->addWidget(InstrumentsTools, 1);

  connect(InstrumentsRead, &QPushButton::clicked, this, [this] { read(); });
  connect(InstrumentsCancel, &QPushButton::clicked, this, [this] {
    // Cancel asks the window to stop only while a job of this page runs.
    if (running_) sources_.stopJob(kCancelled);
  });
  // A row chosen in the table is the channel the command panel talks to.
  connect(InstrumentsTable, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row < 0) return;
    Command->InstrumentChannel->setCurrentIndex(row);
    Configure->ConfigureChannel->setCurrentIndex(row);
  });
  connect(Check->InstrumentsCheck, &QPushButton::clicked, this, [this] { check(); });
  Command->onSend = [this](const CommandRequest& request) { send(request); };
  Command->onRefused = [this](const QString& why) { showStatus(why, true); };
  Configure->onRead = [this](int channel) { readSettings(channel); };
  Configure->onWrite = [this] { configure(); };
  Current->onTest = [this] { testCurrent(); };
  // Sets the first button states: every start button enabled, Cancel disabled, and the bar filled
  // to its maximum.
  setRunning(false);
}

QString InstrumentsPage::question() const {
  return QStringLiteral(
             "The instruments are read through the gateway on %1.\n\nMeanwhile the gateway is in "
             "\"Transparent Mode\" and does not answer the control system. Afterwards it is put "
             "back in the working mode it is in now.\n\nGo on?")
      .arg(sources_.linkWords());
}

QString InstrumentsPage::checkQuestion(const kv::loopcheck::LoopCheckPlan& plan) const {
  const std::string estimate = kv::loopcheck::DurationWords(kv::loopcheck::EstimatedDuration(plan));
  return QStringLiteral(
             "The loops are checked through the gateway on %1.\n\nFor %2 the gateway is "
             "switched between \"Transparent Mode\" and \"MODBUS_RTU Mode\"; while it is in "
             "transparent mode it does not answer the control system. Afterwards it is put back "
             "in the working mode it is in now.\n\nGo on?")
      .arg(sources_.linkWords(), Text(estimate));
}

// With the Gateway page's settings, the estimate is an expected time and reads "about"; without
// them, it reads "at most". The first arg fills %1 to %4 and the second fills %5. Milliseconds are
// rounded up to whole seconds: 12001 ms shows as "13 s".
QString InstrumentsPage::currentQuestion(const kv::loopcheck::CurrentTestPlan& plan) const {
  QStringList channels, points;
  for (int c : plan.channels) channels << QString::number(c + 1);
  for (double p : plan.points) points << Text(kv::loopcheck::MaText(p));
  const std::optional<kv::gw::GatewayConfig> settings =
      sources_.settings ? sources_.settings() : std::nullopt;
  const std::int64_t ms =
      kv::loopcheck::EstimatedCurrentTestMs(plan, settings ? &*settings : nullptr);
  return QStringLiteral(
             "The outputs of the instruments on channel %1 are forced to %2 in turn through the "
             "gateway on %3.\n\nThe control system sees the forced values: put these loops in "
             "manual or bypass them first.\n\nThe test takes %4%5; meanwhile the gateway is "
             "in \"Transparent Mode\" except for one meter round at each point. Afterwards every "
             "instrument is returned to live current and the gateway put back in the working mode "
             "it is in now.\n\nGo on?")
      .arg(channels.join(QStringLiteral(", ")), points.join(QStringLiteral(", ")),
           sources_.linkWords(), settings ? QStringLiteral("about ") : QStringLiteral("at most "))
      .arg(QStringLiteral("%1 s").arg((ms + 999) / 1000));
}

// The channel fills %1 in its own call, and the link and the changes fill %2 and %3. The changes
// are one per line.
QString InstrumentsPage::writeQuestion(int channel, const QStringList& changes) const {
  return QStringLiteral(
             "The instrument on channel %1 is written through the gateway on %2:\n\n%3\n\nEach "
             "field is read back. Meanwhile the gateway is in \"Transparent Mode\" and does not "
             "answer the control system. Afterwards it is put back in the working mode it is in "
             "now.\n\nGo on?")
      .arg(channel + 1)
      .arg(sources_.linkWords(), changes.join(QLatin1Char('\n')));
}

// A ticked box's index is its 0-based channel.
std::vector<int> InstrumentsPage::tickedChannels() const {
  std::vector<int> channels;
  for (std::size_t c = 0; c < InstrumentChannels.size(); ++c)
    if (InstrumentChannels[c]->isChecked()) channels.push_back(static_cast<int>(c));
  return channels;
}

void InstrumentsPage::read() {
  std::vector<int> channels = tickedChannels();
  if (channels.empty()) return showStatus(QStringLiteral("Tick the channels to read."), true);
  const std::optional<int> preambles = ready(InstrumentsRead->text(), question());
  if (!preambles) return;
  // The table tab is brought forward only when the window took the job.
  if (run(kv::jobs::InstrumentsJob(kv::jobs::InstrumentsReadPlan(std::move(channels)),
                                   sources_.link(), *preambles, progress(QStringLiteral("Reading")),
                                   [this](const kv::jobs::InstrumentsResult& r) { ended(r); }),
          Task::Read))
    InstrumentsTools->setCurrentWidget(InstrumentsTable);
}

// For command 0 the command list stays empty, and ended then shows the identity reply.
void InstrumentsPage::send(const CommandRequest& request) {
  kv::jobs::InstrumentPlan plan;
  plan.channels = {request.channel};
  plan.commands.clear();
  if (request.command != 0) plan.commands = {request.command};
  plan.command9Data = request.command9Data;
  plan.moreStatus = false;  // the operator asks for command 48 when wanted
  const std::optional<int> preambles =
      ready(QStringLiteral("Send HART command %1").arg(request.command), question());
  if (!preambles) return;
  if (run(kv::jobs::InstrumentsJob(std::move(plan), sources_.link(), *preambles,
                                   progress(QStringLiteral("Sending")),
                                   [this](const kv::jobs::InstrumentsResult& r) { ended(r); }),
          Task::Send))
    Command->showReply(nullptr);
}

void InstrumentsPage::check() {
  kv::loopcheck::LoopCheckPlan plan;
  plan.channels = tickedChannels();
  if (plan.channels.empty()) return showStatus(QStringLiteral("Tick the channels to check."), true);
  QString why;
  const auto tolerances = Check->tolerances(why);
  if (!tolerances) return showStatus(why, true);
  plan.tolerances = *tolerances;
  // Without the Gateway page's last whole reading, the plan carries no settings.
  if (sources_.settings) plan.settings = sources_.settings();
  const std::optional<int> preambles = ready(Check->InstrumentsCheck->text(), checkQuestion(plan));
  if (!preambles) return;
  if (run(kv::loopcheck::LoopCheckJob(
              std::move(plan), sources_.link(), *preambles, ids_,
              progress(QStringLiteral("Checking")),
              [this](const kv::loopcheck::LoopCheckResult& r) { checked(r); }),
          Task::Check))
    InstrumentsTools->setCurrentWidget(InstrumentsTable);
}

void InstrumentsPage::readSettings(int channel) {
  const std::optional<int> preambles = ready(QStringLiteral("Read the instrument"), question());
  if (!preambles) return;
  // Task::ReadSettings sends this job's result to the settings branch of ended, which fills the
  // configure panel.
  run(kv::jobs::InstrumentsJob(kv::jobs::InstrumentSettingsPlan({channel}), sources_.link(),
                               *preambles, progress(QStringLiteral("Reading")),
                               [this](const kv::jobs::InstrumentsResult& r) { ended(r); }),
      Task::ReadSettings);
}

void InstrumentsPage::configure() {
  QString why;
  // The request is built before anything else, so a refusal is shown without a question to the
  // operator. The question then lists its changes.
  const std::optional<kv::jobs::ConfigureRequest> request = Configure->request(why);
  if (!request) return showStatus(why, true);
  const std::optional<int> preambles =
      ready(QStringLiteral("Write to the instrument"),
            writeQuestion(request->channel, Configure->changes(*request)));
  if (!preambles) return;
  run(kv::jobs::ConfigureJob({*request}, sources_.link(), *preambles,
                             progress(QStringLiteral("Writing")),
                             [this](const kv::jobs::ConfigureResult& r) { configured(r); }),
      Task::Configure);
}

// For each instrument, the configure panel shows the result, and the table row takes the tag,
// descriptor, range and damping as left. Other cells keep what the last read put there. A
// configuration is kept only when it wrote at least one field. The status line speaks of the first
// instrument alone.
void InstrumentsPage::configured(const kv::jobs::ConfigureResult& result) {
  setRunning(false);
  for (const kv::jobs::InstrumentConfiguration& c : result.instruments) {
    Configure->showResult(c);
    // The row shows the instrument as left.
    const struct {
      Column column;
      kv::jobs::ConfigureField field;
    } shown[] = {{kTag, kv::jobs::ConfigureField::Tag},
                 {kDescriptor, kv::jobs::ConfigureField::Descriptor},
                 {kRange, kv::jobs::ConfigureField::Range},
                 {kDamping, kv::jobs::ConfigureField::Damping}};
    for (const auto& s : shown) {
      // A field with no text as left leaves its cell as it was.
      if (const auto text = kv::jobs::FieldText(c.asLeft, s.field, decimalSeparator_)) {
        QTableWidgetItem* item = InstrumentsTable->item(c.channel, s.column);
        item->setText(Text(*text));
        item->setToolTip(Text(*text));
      }
    }
    if (sources_.keepConfiguration && !c.writes.empty()) sources_.keepConfiguration(c);
  }
  fitColumns();
  const kv::jobs::InstrumentConfiguration* c =
      result.instruments.empty() ? nullptr : &result.instruments.front();
  if (!c) {
    showStatus(QStringLiteral("write: %1").arg(Text(result.status.words)), true);
  } else if (kv::jobs::AsWished(*c)) {
    showStatus(QStringLiteral("write: every field reads back as written"));
  } else {
    // For example, three writes of which two read back as Written give "write: 2 of 3 fields read
    // back as written".
    const std::size_t written =
        std::count_if(c->writes.begin(), c->writes.end(), [](const kv::jobs::FieldWrite& w) {
          return w.verdict == kv::jobs::WriteVerdict::Written;
        });
    QString words = QStringLiteral("write: %1 of %2 fields read back as written")
                        .arg(written)
                        .arg(c->writes.size());
    // The job's words for stopping early take precedence over the words about the flag reset.
    if (!c->status.done()) words += QStringLiteral("; ") + Text(c->status.words);
    else if (c->flagReset && !c->flagResetDone)
      words += QStringLiteral("; configuration changed flag ") + Text(*c->flagReset);
    showStatus(words, true);
  }
  restoreIfPending(result.mode);
}

void InstrumentsPage::testCurrent() {
  kv::loopcheck::CurrentTestPlan plan;
  plan.channels = tickedChannels();
  if (plan.channels.empty()) return showStatus(QStringLiteral("Tick the channels to test."), true);
  QString why;
  const auto setup = Current->setup(why);
  if (!setup) return showStatus(why, true);
  plan.points = setup->first;
  plan.toleranceMa = setup->second;
  if (sources_.settings) plan.settings = sources_.settings();
  // When Ask is ticked, the job calls back at each point so the panel can take readings.
  if (Current->CurrentAsk->isChecked()) {
    plan.ask = [this](const kv::loopcheck::AskAt& at) {
      Current->ask(at);
      showStatus(QStringLiteral("Every instrument is fixed at %1: type what the control system "
                                "shows, then press \"%2\".")
                     .arg(Text(kv::loopcheck::MaText(at.milliamperes)),
                          Current->CurrentNext->text()));
    };
  }
  const std::optional<int> preambles = ready(Current->CurrentTest->text(), currentQuestion(plan));
  if (!preambles) return;
  Current->clear();
  // The preamble count is kept for giving the loops back, should the test end with instruments
  // still forced.
  preambles_ = *preambles;
  // While the technician types, the prompt stays in the status line.
  const kv::jobs::ProgressFn shown = progress(QStringLiteral("Testing"));
  // While the panel waits for typed readings, a progress report only moves the bar, so the prompt
  // from plan.ask stays in the status line.
  const kv::jobs::ProgressFn progressed = [this, shown](const kv::jobs::Progress& p) {
    if (Current->asking()) {
      InstrumentsProgress->setValue(p.step - 1);
      return;
    }
    shown(p);
  };
  if (run(kv::loopcheck::CurrentTestJob(
              std::move(plan), sources_.link(), *preambles, ids_, progressed,
              [this](const kv::loopcheck::CurrentTestResult& r) { currentTested(r); }),
          Task::CurrentTest))
    InstrumentsTools->setCurrentWidget(Current);
}

// When instruments are still forced and the window can give them back, the loops are released
// before anything else. giveBack takes the mode and returns it as back.mode, so restoreIfPending
// is not called on this branch. The lambda owns a copy of the result and is mutable, so it can
// attach each release to its channel and clear stillFixed before showing the outcome.
void InstrumentsPage::currentTested(kv::loopcheck::CurrentTestResult result) {
  setRunning(false);
  if (!result.stillFixed.empty() && sources_.giveBack) {
    // Stopped while forced: every loop back before anything else, then the mode.
    Current->showResult(result);
    showMode(result.mode);
    sources_.giveBack(result.stillFixed, result.mode, preambles_,
                      [this, result](const kv::jobs::GiveBack& back) mutable {
                        // Releases are matched to channels by channel number.
                        for (const kv::jobs::Released& r : back.released)
                          for (auto& c : result.channels)
                            if (c.channel == r.channel) c.released = r;
                        result.stillFixed.clear();
                        result.mode = back.mode;
                        showMode(back.mode);
                        showCurrentOutcome(result);
                      });
    return;
  }
  // Without loops still forced, the mode is put back first and the outcome shown after. An alert
  // is raised while an instrument may still be fixed.
  restoreIfPending(result.mode);
  showCurrentOutcome(result);
  if (result.mayBeFixed() && sources_.alert)
    sources_.alert(Text(kv::loopcheck::CurrentSummaryWords(result)));
}

void InstrumentsPage::showCurrentOutcome(const kv::loopcheck::CurrentTestResult& result) {
  Current->showResult(result);
  QString summary = Text(kv::loopcheck::CurrentSummaryWords(result));
  // Adds the time the control system went without data, when the result gives one.
  if (const auto blind = result.blindMs())
    summary += "; " + Text(kv::jobs::WithoutDataWords(*blind));
  showStatus(QStringLiteral("loop current test: %1").arg(summary), !result.allPass());
  // The mode line is overwritten in red with the summary, since an instrument may still be fixed.
  if (result.mayBeFixed()) {
    // Above the mode's line and in red: an instrument left fixed sends the plant a false value.
    InstrumentsMode->setText(Text(kv::loopcheck::CurrentSummaryWords(result)));
    SetTextColour(InstrumentsMode, kBadColour);
  }
  if (sources_.keepCurrentTest) sources_.keepCurrentTest(result);
}

// Checks in order: a running job, the link, the preamble setting, then the operator's answer. Only
// the link and preamble refusals are shown. With no confirm function set, no question is asked.
// Gives the preamble count to use.
std::optional<int> InstrumentsPage::ready(const QString& title, const QString& question) {
  if (running_) return std::nullopt;
  if (!sources_.linkOpen()) {
    showStatus(QStringLiteral("Not sent: %1.").arg(sources_.linkWords()), true);
    return std::nullopt;
  }
  const std::optional<int> preambles = sources_.preambleSetting();
  if (!preambles) {
    showStatus(QStringLiteral("Not sent: the preamble setting on \"Transparent Mode\" is not "
                              "valid."),
               true);
    return std::nullopt;
  }
  if (confirm && !confirm(title, question)) return std::nullopt;
  return preambles;
}

// The bar's maximum is the job's step count, and its value is the step minus one. Step 2 of 5
// shows 1 done, with "Reading: <exchange> (2 of 5)".
kv::jobs::ProgressFn InstrumentsPage::progress(const QString& task) {
  return [this, task](const kv::jobs::Progress& p) {
    InstrumentsProgress->setRange(0, p.steps);
    InstrumentsProgress->setValue(p.step - 1);
    showStatus(
        QStringLiteral("%1: %2 (%3 of %4)").arg(task, Text(p.exchange)).arg(p.step).arg(p.steps));
  };
}

// task_ and running_ are set only when the window accepted the job. The mode line is cleared so
// the last job's mode is not read as this one's.
bool InstrumentsPage::run(kv::engine::Job job, Task task) {
  if (!sources_.runJob(std::move(job))) {
    showStatus(QStringLiteral("Not sent: another job holds the link."), true);
    return false;
  }
  task_ = task;
  InstrumentsMode->clear();
  setRunning(true);
  return true;
}

// InstrumentsJob serves three tasks, and task_ tells ended which one this result belongs to. For a
// settings read, found gathers values only from universal replies with a response code that is not
// an error, and the panel changes only when the instrument answered its identity.
void InstrumentsPage::ended(const kv::jobs::InstrumentsResult& result) {
  setRunning(false);
  int answered = 0;
  if (task_ == Task::ReadSettings) {
    const kv::jobs::InstrumentReading* reading =
        result.instruments.empty() ? nullptr : &result.instruments.front();
    if (reading && reading->identity) {
      kv::jobs::InstrumentTarget found;
      for (const kv::hart::HartReplyCheck& reply : reading->replies)
        if (reply.universal && reply.responseCode &&
            !kv::hart::IsErrorResponse(*reply.command, *reply.responseCode))
          kv::jobs::TakeValues(reply.universal->values, found);
      Configure->showFound(reading->channel, found);
    }
    // The job's status is used when the job did not finish or yielded no reading; otherwise the
    // instrument's own status is used.
    const kv::jobs::JobStatus& status =
        !result.status.done() || !reading ? result.status : reading->status;
    const auto notes = reading ? kv::jobs::SettingsOf(*reading).notes : std::vector<std::string>{};
    QString words = status.done() ? QStringLiteral("read: as found") : Text(status.words);
    for (const std::string& note : notes) words += QStringLiteral("; ") + Text(note);
    // Notes from the settings also make the status red.
    showStatus(words, !status.done() || !notes.empty());
    restoreIfPending(result.mode);
    return;
  }
  const bool sending = task_ == Task::Send;
  for (const kv::jobs::InstrumentReading& reading : result.instruments) {
    // A single command tells too little to fill a row: the rows stay as the last read left them.
    if (!sending) showReading(reading);
    if (reading.identity) ++answered;
  }
  if (!sending) fitColumns();
  if (sending) {
    const kv::jobs::InstrumentReading* reading =
        result.instruments.empty() ? nullptr : &result.instruments.front();
    const kv::hart::HartReplyCheck* reply = nullptr;
    // The reply shown is the last reply. With no replies, it is the identity reply, as for command
    // 0.
    if (reading)
      reply = reading->replies.empty()
                  ? (reading->identityReply ? &*reading->identityReply : nullptr)
                  : &reading->replies.back();
    Command->showReply(reply);
    if (!result.status.done())
      showStatus(QStringLiteral("sent: %1").arg(Text(result.status.words)), true);
    else if (reading && !reading->status.done())
      showStatus(QStringLiteral("sent: %1").arg(Text(reading->status.words)), true);
    else
      showStatus(QStringLiteral("sent: answered"));
  } else if (!result.status.done()) {
    showStatus(QStringLiteral("read: %1").arg(Text(result.status.words)), true);
  } else {
    // Eight instruments read with six answering give "read: 6 of 8 instruments answered", in red.
    showStatus(QStringLiteral("read: %1 of %2 instruments answered")
                   .arg(answered)
                   .arg(result.instruments.size()),
               answered < static_cast<int>(result.instruments.size()));
  }
  restoreIfPending(result.mode);
}

// The mode's words are shown first. Only a Pending restore asks the window to put the mode back,
// and the line is shown again with the restore's outcome.
void InstrumentsPage::restoreIfPending(const kv::jobs::ModeOutcome& mode) {
  showMode(mode);
  if (mode.restore == kv::jobs::ModeOutcome::Restore::Pending)
    sources_.restoreMode(mode,
                         [this](const kv::jobs::ModeOutcome& restored) { showMode(restored); });
}

void InstrumentsPage::checked(const kv::loopcheck::LoopCheckResult& result) {
  setRunning(false);
  for (const kv::loopcheck::ChannelResult& channel : result.channels) {
    // The row's reading is replaced only for a channel whose instrument answered its identity,
    // while the check columns are always written.
    if (channel.instrument.identity) showReading(channel.instrument);
    showCheck(channel);
  }
  fitColumns();
  QString summary = Text(kv::loopcheck::SummaryWords(result));
  if (const auto blind = result.blindMs())
    summary += "; " + Text(kv::jobs::WithoutDataWords(*blind));
  showStatus(QStringLiteral("loop check: %1").arg(summary), !result.allPass());
  if (sources_.keepLoopCheck) sources_.keepLoopCheck(result);
  restoreIfPending(result.mode);
}

// Chooses the one value to show. The first compared value that failed wins. Otherwise the first
// compared value is taken, then replaced by a compared value with valueIndex 1. Without any
// compared value, the value cells stay empty. NotEnabled shows grey; any verdict but Pass shows
// red.
void InstrumentsPage::showCheck(const kv::loopcheck::ChannelResult& channel) {
  using kv::loopcheck::Verdict;
  const kv::loopcheck::ChannelCheck& check = channel.check;
  // The value to show: the first that failed, else the PV, else the first compared.
  const kv::loopcheck::ValueCheck* shown = nullptr;
  for (const kv::loopcheck::ValueCheck& v : check.values)
    if (v.compared && !v.pass) {
      shown = &v;
      break;
    }
  if (!shown)
    for (const kv::loopcheck::ValueCheck& v : check.values)
      if (v.compared && (!shown || v.valueIndex == 1)) shown = &v;
  QString hart, modbus, difference;
  if (shown) {
    hart = Text(kv::loopcheck::HartText(*shown, decimalSeparator_));
    modbus = Text(kv::loopcheck::ModbusText(*shown, decimalSeparator_));
    difference = Text(kv::loopcheck::DifferenceText(*shown, decimalSeparator_));
  }
  // The five texts follow the logical order from kCheckValue to kCheckVerdict, which the loop
  // below indexes from kCheckValue. Every one of those cells takes the check's words as its
  // tooltip.
  const QString texts[] = {shown ? Text(shown->name) : QString(), hart, modbus, difference,
                           Text(kv::loopcheck::VerdictText(check.verdict))};
  const QColor colour = check.verdict == Verdict::Pass         ? kGoodColour
                        : check.verdict == Verdict::NotEnabled ? QColor(Qt::darkGray)
                                                               : kBadColour;
  for (int column = kCheckValue; column <= kCheckVerdict; ++column) {
    QTableWidgetItem* item = InstrumentsTable->item(check.channel, column);
    item->setText(texts[column - kCheckValue]);
    item->setToolTip(Text(check.words));
  }
  InstrumentsTable->item(check.channel, kCheckVerdict)->setForeground(QBrush(colour));
}

void InstrumentsPage::showReading(const kv::jobs::InstrumentReading& reading) {
  const kv::jobs::InstrumentSummary s = kv::jobs::SummaryOf(reading, decimalSeparator_);
  // The array is indexed by column. Entry 0 stands for kChannel and is never read, since the loop
  // starts at kTag.
  const std::string* texts[kStatus + 1] = {
      nullptr,     &s.tag,          &s.descriptor, &s.manufacturer,     &s.deviceType,
      &s.deviceId, &s.hartRevision, &s.range,      &s.transferFunction, &s.damping,
      &s.pv,       &s.loopCurrent,  &s.status};
  for (int column = kTag; column <= kStatus; ++column) {
    QTableWidgetItem* item = InstrumentsTable->item(reading.channel, column);
    item->setText(Text(*texts[column]));
    item->setToolTip(Text(*texts[column]));
  }
  InstrumentsTable->item(reading.channel, kStatus)
      ->setForeground(QBrush(s.good ? kGoodColour : kBadColour));
}

// Once for all the rows a job filled: measuring every cell of the table for each row held the
// window for milliseconds a row.
void InstrumentsPage::fitColumns() { InstrumentsTable->resizeColumnsToContents(); }

void InstrumentsPage::showMode(const kv::jobs::ModeOutcome& mode) {
  using Restore = kv::jobs::ModeOutcome::Restore;
  // The mode line is red when the restore failed or is still pending.
  const bool atRisk = mode.restore == Restore::Failed || mode.restore == Restore::Pending;
  InstrumentsMode->setText(Text(kv::jobs::ModeOutcomeWords(mode)));
  SetTextColour(InstrumentsMode, atRisk ? kBadColour : QColor(Qt::black));
}

void InstrumentsPage::showStatus(const QString& text, bool bad) {
  InstrumentsStatus->setText(text);
  SetTextColour(InstrumentsStatus, bad ? kBadColour : QColor(Qt::black));
}

// While running, every start button on the page and its panels is disabled and only Cancel is
// enabled. At the end, the bar is filled to its maximum.
void InstrumentsPage::setRunning(bool running) {
  running_ = running;
  InstrumentsRead->setEnabled(!running);
  Check->InstrumentsCheck->setEnabled(!running);
  Command->InstrumentSend->setEnabled(!running);
  Configure->ConfigureRead->setEnabled(!running);
  Configure->ConfigureWrite->setEnabled(!running);
  Current->CurrentTest->setEnabled(!running);
  InstrumentsCancel->setEnabled(running);
  if (!running) InstrumentsProgress->setValue(InstrumentsProgress->maximum());
}
