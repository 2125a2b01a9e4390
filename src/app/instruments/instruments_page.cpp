#include "app/instruments/instruments_page.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

#include "jobs/instrument_summary.h"

namespace {

const QColor kGood(0x00, 0x70, 0x00);
const QColor kBad(0xB0, 0x00, 0x00);

const char* const kHeaders[InstrumentsPage::kColumnCount] = {
    "Channel", "Tag", "Descriptor", "Manufacturer", "Device type", "Device id", "HART revision",
    "Range", "Transfer function", "Damping", "PV", "Loop current", "Status"};

void SetColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

InstrumentsPage::InstrumentsPage(InstrumentsSources sources, char decimalSeparator,
                                 QWidget* parent)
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
  InstrumentsTable->verticalHeader()->setDefaultSectionSize(InstrumentsTable->fontMetrics().height() + 4);
  InstrumentsTable->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < kv::gw::kChannelCount; ++row)
    for (int column = 0; column < kColumnCount; ++column)
      InstrumentsTable->setItem(row, column,
                                new QTableWidgetItem(column == kChannel ? QString::number(row + 1)
                                                                        : QString()));
  InstrumentsTable->resizeColumnsToContents();

  Command = new CommandPanel;
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(channels);
  layout->addWidget(InstrumentsStatus);
  layout->addWidget(InstrumentsMode);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(InstrumentsTable);
  split->addWidget(Command);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);

  connect(InstrumentsRead, &QPushButton::clicked, this, [this] { read(); });
  connect(InstrumentsCancel, &QPushButton::clicked, this, [this] {
    if (running_) sources_.stopJob(kCancelled);
  });
  // A row chosen in the table is the channel the command panel talks to.
  connect(InstrumentsTable, &QTableWidget::currentCellChanged, this,
          [this](int row) { if (row >= 0) Command->InstrumentChannel->setCurrentIndex(row); });
  Command->onSend = [this](const CommandRequest& request) { send(request); };
  Command->onRefused = [this](const QString& why) { showStatus(why, true); };
  setRunning(false);
}

QString InstrumentsPage::question() const {
  return QStringLiteral(
             "The instruments are read through the gateway on %1.\n\nMeanwhile the gateway is in "
             "\"Transparent Mode\" and does not answer the control system. Afterwards it is put "
             "back in the working mode it is in now.\n\nGo on?")
      .arg(sources_.linkWords());
}

void InstrumentsPage::read() {
  std::vector<int> channels;
  for (std::size_t c = 0; c < InstrumentChannels.size(); ++c)
    if (InstrumentChannels[c]->isChecked()) channels.push_back(static_cast<int>(c));
  if (channels.empty()) return showStatus(QStringLiteral("Tick the channels to read."), true);
  sending_ = false;
  start(kv::jobs::InstrumentsReadPlan(std::move(channels)), QStringLiteral("Reading"));
}

void InstrumentsPage::send(const CommandRequest& request) {
  kv::jobs::InstrumentPlan plan;
  plan.channels = {request.channel};
  plan.commands.clear();
  if (request.command != 0) plan.commands = {request.command};
  plan.command9Data = request.command9Data;
  plan.moreStatus = false;  // the operator asks for command 48 when wanted
  sending_ = true;
  if (start(std::move(plan), QStringLiteral("Sending"))) Command->showReply(nullptr);
}

bool InstrumentsPage::start(kv::jobs::InstrumentPlan plan, const QString& task) {
  if (running_) return false;
  if (!sources_.linkOpen()) {
    showStatus(QStringLiteral("Not sent: %1.").arg(sources_.linkWords()), true);
    return false;
  }
  const std::optional<int> preambles = sources_.preambleSetting();
  if (!preambles) {
    showStatus(QStringLiteral("Not sent: the preamble setting on \"Transparent Mode\" is not "
                              "valid."),
               true);
    return false;
  }
  if (confirm && !confirm(question())) return false;
  auto progress = [this, task](const kv::jobs::Progress& p) {
    InstrumentsProgress->setRange(0, p.steps);
    InstrumentsProgress->setValue(p.step - 1);
    showStatus(QStringLiteral("%1: %2 (%3 of %4)")
                   .arg(task, Text(p.exchange))
                   .arg(p.step)
                   .arg(p.steps));
  };
  auto done = [this](const kv::jobs::InstrumentsResult& result) { ended(result); };
  if (!sources_.runJob(kv::jobs::InstrumentsJob(std::move(plan), sources_.link(), *preambles,
                                                std::move(progress), std::move(done)))) {
    showStatus(QStringLiteral("Not sent: another job holds the link."), true);
    return false;
  }
  InstrumentsMode->clear();
  setRunning(true);
  return true;
}

void InstrumentsPage::ended(const kv::jobs::InstrumentsResult& result) {
  setRunning(false);
  int answered = 0;
  for (const kv::jobs::InstrumentReading& reading : result.instruments) {
    // A single command tells too little to fill a row: the rows stay as the last read left them.
    if (!sending_) showReading(reading);
    if (reading.identity) ++answered;
  }
  if (sending_) {
    const kv::jobs::InstrumentReading* reading =
        result.instruments.empty() ? nullptr : &result.instruments.front();
    const kv::hart::HartReplyCheck* reply = nullptr;
    if (reading) reply = reading->replies.empty() ? (reading->identityReply ? &*reading->identityReply : nullptr)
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
    showStatus(QStringLiteral("read: %1 of %2 instruments answered")
                   .arg(answered)
                   .arg(result.instruments.size()),
               answered < static_cast<int>(result.instruments.size()));
  }
  showMode(result.mode);
  if (result.mode.restore == kv::jobs::ModeOutcome::Restore::Pending)
    sources_.restoreMode(result.mode, [this](const kv::jobs::ModeOutcome& mode) { showMode(mode); });
}

void InstrumentsPage::showReading(const kv::jobs::InstrumentReading& reading) {
  const kv::jobs::InstrumentSummary s = kv::jobs::SummaryOf(reading, decimalSeparator_);
  const std::string* texts[kColumnCount] = {
      nullptr,   &s.tag, &s.descriptor, &s.manufacturer, &s.deviceType,  &s.deviceId,
      &s.hartRevision, &s.range, &s.transferFunction, &s.damping, &s.pv, &s.loopCurrent, &s.status};
  for (int column = kTag; column < kColumnCount; ++column) {
    QTableWidgetItem* item = InstrumentsTable->item(reading.channel, column);
    item->setText(Text(*texts[column]));
    item->setToolTip(Text(*texts[column]));
  }
  InstrumentsTable->item(reading.channel, kStatus)->setForeground(QBrush(s.good ? kGood : kBad));
  InstrumentsTable->resizeColumnsToContents();
}

void InstrumentsPage::showMode(const kv::jobs::ModeOutcome& mode) {
  using Restore = kv::jobs::ModeOutcome::Restore;
  const bool atRisk = mode.restore == Restore::Failed || mode.restore == Restore::Pending;
  InstrumentsMode->setText(Text(kv::jobs::ModeOutcomeWords(mode)));
  SetColour(InstrumentsMode, atRisk ? kBad : QColor(Qt::black));
}

void InstrumentsPage::showStatus(const QString& text, bool bad) {
  InstrumentsStatus->setText(text);
  SetColour(InstrumentsStatus, bad ? kBad : QColor(Qt::black));
}

void InstrumentsPage::setRunning(bool running) {
  running_ = running;
  InstrumentsRead->setEnabled(!running);
  Command->InstrumentSend->setEnabled(!running);
  InstrumentsCancel->setEnabled(running);
  if (!running) InstrumentsProgress->setValue(InstrumentsProgress->maximum());
}
