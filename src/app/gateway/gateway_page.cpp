/*
 * The "Gateway" page: a system table and a channel table that both edit one configuration file,
 * buttons to read, apply, open, save, compare and report, a progress bar, an outcome line and a
 * list of details. Reads and applies run through GatewayJobRunner, which calls back through
 * onStep, onRead and onApplied. The page keeps the last reading (reading_) apart from the edited
 * configuration (file_) and where it came from (source_), so a read does not overwrite an opened
 * or edited configuration, and Compare highlights differences in both tables. File dialogs,
 * confirmation and the clock are function members set in the constructor, and refreshButtons
 * enables each action from whether a job runs and whether a configuration and a reading exist.
 */
#include "app/gateway/gateway_page.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>
#include <map>
#include <utility>

#include "app/form.h"
#include "app/gateway/list_item_delegate.h"
#include "app/gateway/report_builder.h"
#include "app/widgets/outcome_colours.h"
#include "app/widgets/table_copy.h"
#include "gateway/config_compare.h"
#include "gateway/config_frames.h"
#include "gateway/setting_words.h"
#include "jobs/instrument_compare.h"

namespace {

// Starting width of the system table in the splitter; the channel table takes the rest and all
// later growth.
constexpr int kSystemTableWidth = 290;

QPushButton* PageButton(const char* name, const QString& caption) {
  auto* button = new QPushButton(caption);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QTableView* SettingsView(const char* name, SettingTableModel* model, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setModel(model);
  view->setItemDelegate(new ListItemDelegate(view));
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  CopyCellsOnCopyKey(view);
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::SelectedClicked);
  // Rows are fixed at the font height plus 6 pixels.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  return view;
}

QString FileWords(const QString& path) { return QFileInfo(path).fileName(); }

// Shared by each per-field line and the summary sentence in GatewayCompareClick, so both say the
// same.
const QString kInstrumentsNotRead = QStringLiteral("the instruments were not read");

// Each field the file's instrument sections set: "channel 1, Instrument Tag: file \"PT-101\",
// not compared: the instruments were not read".
QStringList InstrumentFieldLines(const kv::config::ConfigFile& file) {
  QStringList lines;
  // Dereferenced without a check: ChannelsWithInstruments is relied on to name only channels whose
  // section is present.
  for (const int c : kv::config::ChannelsWithInstruments(file)) {
    const auto channel = static_cast<std::size_t>(c);
    for (const kv::jobs::InstrumentField& f :
         kv::jobs::InstrumentFields(channel, *file.instruments[channel])) {
      // Fields the file leaves unset are not listed.
      if (!f.words) continue;
      lines << QString::fromStdString(kv::gw::PathWords(f.path) + ": file " + *f.words) +
                   QStringLiteral(", not compared: ") + kInstrumentsNotRead;
    }
  }
  return lines;
}

}  // namespace

GatewayPage::GatewayPage(TForm1& form, QWidget* parent)
    : QWidget(parent), form_(form), runner_(std::make_unique<GatewayJobRunner>(form)) {
  setObjectName(QStringLiteral("GatewayPage"));
  askOpenPath = [this] {
    return QFileDialog::getOpenFileName(
        this, QStringLiteral("Open configuration"), QString(),
        QStringLiteral("Gateway configuration (*.json);;All files (*)"));
  };
  askSavePath = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save configuration"),
                                        QStringLiteral("gateway.json"),
                                        QStringLiteral("Gateway configuration (*.json)"));
  };
  askReportPath = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save commissioning report"),
                                        QStringLiteral("commissioning-report.pdf"),
                                        QStringLiteral("PDF (*.pdf)"));
  };
  // The confirmation defaults to the modal dialog; its answer carries the RS485 choice into the
  // job.
  confirmApply = [this](const ApplyQuestion& question) { return ApplyDialog::Ask(question, this); };
  now = [] { return QDateTime::currentDateTime(); };

  // The job callbacks route each step and outcome back into the page's handlers.
  runner_->onStep = [this](const JobStep& step) { stepped(step); };
  runner_->onRead = [this](const ReadOutcome& outcome) { readDone(outcome); };
  runner_->onApplied = [this](const ApplyOutcome& outcome) { applied(outcome); };
  // build has to come first: refreshLink and refreshButtons use its widgets.
  build();
  refreshLink();
  refreshButtons();
}

GatewayPage::~GatewayPage() = default;

void GatewayPage::build() {
  // Both models hold file_.gateway by reference, which is why replaceConfiguration assigns file_
  // first and then reloads them.
  systemModel_ = new SystemTableModel(file_.gateway, this);
  channelModel_ = new ChannelTableModel(file_.gateway, this);
  for (SettingTableModel* model : {static_cast<SettingTableModel*>(systemModel_),
                                   static_cast<SettingTableModel*>(channelModel_)}) {
    // Any accepted edit in either table goes through markEdited; a rejected one shows its reason
    // in red.
    model->onEdited = [this] { markEdited(); };
    model->onRejected = [this](const QString& reason) {
      setOutcome(QStringLiteral("edit: ") + reason, {}, Tone::Bad);
    };
  }

  GatewayLink = new QLabel;
  GatewayLink->setObjectName(QStringLiteral("GatewayLink"));
  GatewayLink->setTextInteractionFlags(Qt::TextSelectableByMouse);
  GatewayShown = new QLabel;
  GatewayShown->setObjectName(QStringLiteral("GatewayShown"));
  auto* top = new QHBoxLayout;
  top->addWidget(GatewayLink, 1);
  top->addWidget(GatewayShown);

  GatewayRead = PageButton("GatewayRead", QStringLiteral("Read gateway"));
  GatewayCancel = PageButton("GatewayCancel", QStringLiteral("Cancel"));
  GatewayProgress = new QProgressBar;
  GatewayProgress->setObjectName(QStringLiteral("GatewayProgress"));
  // A range of 0..1 at 0 with no text shows an empty bar until the first step sets the real range.
  GatewayProgress->setRange(0, 1);
  GatewayProgress->setValue(0);
  GatewayProgress->setTextVisible(true);
  GatewayProgress->setFormat(QString());
  GatewayOpen = PageButton("GatewayOpen", QStringLiteral("Open..."));
  GatewaySave = PageButton("GatewaySave", QStringLiteral("Save..."));
  GatewayCompare = PageButton("GatewayCompare", QStringLiteral("Compare"));
  GatewayApply = PageButton("GatewayApply", QStringLiteral("Apply..."));
  GatewayReport = PageButton("GatewayReport", QStringLiteral("Report..."));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(GatewayRead);
  buttons->addWidget(GatewayCancel);
  buttons->addWidget(GatewayProgress, 1);
  for (QPushButton* button :
       {GatewayOpen, GatewaySave, GatewayCompare, GatewayApply, GatewayReport})
    buttons->addWidget(button);

  GatewayOutcome = new QLabel;
  GatewayOutcome->setObjectName(QStringLiteral("GatewayOutcome"));
  GatewayOutcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = GatewayOutcome->font();
  bold.setBold(true);
  GatewayOutcome->setFont(bold);

  auto* tables = new QSplitter(Qt::Horizontal);
  GatewaySystem = SettingsView("GatewaySystem", systemModel_, tables);
  GatewaySystem->verticalHeader()->hide();
  // The name column fits its contents and the value column takes what is left.
  GatewaySystem->horizontalHeader()->setSectionResizeMode(SystemTableModel::kNameColumn,
                                                          QHeaderView::ResizeToContents);
  GatewaySystem->horizontalHeader()->setStretchLastSection(true);
  GatewayChannels = SettingsView("GatewayChannels", channelModel_, tables);
  GatewayChannels->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tables->addWidget(GatewaySystem);
  tables->addWidget(GatewayChannels);
  tables->setStretchFactor(1, 1);
  tables->setSizes({kSystemTableWidth, 1000});

  GatewayDifferences = new QListWidget;
  GatewayDifferences->setObjectName(QStringLiteral("GatewayDifferences"));
  auto* detailsBox = new QGroupBox(QStringLiteral("Differences and details"));
  auto* detailsLayout = new QVBoxLayout(detailsBox);
  detailsLayout->setContentsMargins(4, 4, 4, 4);
  detailsLayout->addWidget(GatewayDifferences);
  auto* notesBox = new QGroupBox(QStringLiteral("Report notes (technician, site, ...)"));
  GatewayReportNotes = new QPlainTextEdit;
  GatewayReportNotes->setObjectName(QStringLiteral("GatewayReportNotes"));
  auto* notesLayout = new QVBoxLayout(notesBox);
  notesLayout->setContentsMargins(4, 4, 4, 4);
  notesLayout->addWidget(GatewayReportNotes);
  auto* bottom = new QSplitter(Qt::Horizontal);
  bottom->addWidget(detailsBox);
  bottom->addWidget(notesBox);
  bottom->setStretchFactor(0, 3);
  bottom->setStretchFactor(1, 2);

  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(tables);
  split->addWidget(bottom);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(3);
  layout->addLayout(top);
  layout->addLayout(buttons);
  layout->addWidget(GatewayOutcome);
  layout->addWidget(split, 1);

  // Each button is wired to its handler through a member function pointer.
  const std::pair<QPushButton*, void (GatewayPage::*)()> clicks[] = {
      {GatewayRead, &GatewayPage::GatewayReadClick},
      {GatewayCancel, &GatewayPage::GatewayCancelClick},
      {GatewaySave, &GatewayPage::GatewaySaveClick},
      {GatewayOpen, &GatewayPage::GatewayOpenClick},
      {GatewayCompare, &GatewayPage::GatewayCompareClick},
      {GatewayApply, &GatewayPage::GatewayApplyClick},
      {GatewayReport, &GatewayPage::GatewayReportClick},
  };
  for (const auto& [button, handler] : clicks)
    connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
  shownWords_ = QStringLiteral("nothing read or opened yet");
  GatewayShown->setText(shownWords_);
}

void GatewayPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The link may change on another page while this one is hidden, so its words are renewed each
  // time the page shows.
  refreshLink();
}

// ---- What the page shows ------------------------------------------------------------------------

QString GatewayPage::timeOfDay(const QDateTime& at) const {
  return at.toString(QStringLiteral("HH:mm:ss"));
}

void GatewayPage::refreshLink() {
  // The version is appended only once a reading exists; a reading that lacks it shows
  // kUnknownText.
  QString text = QStringLiteral("Link: %1").arg(runner_->linkWords());
  if (reading_) {
    text += QStringLiteral("    Gateway version: %1")
                .arg(reading_->version ? QString::fromStdString(*reading_->version) : kUnknownText);
  }
  GatewayLink->setText(text);
}

void GatewayPage::refreshButtons() {
  const bool running = runner_->running();
  const bool haveConfiguration = source_ != Source::None;
  GatewayRead->setEnabled(!running);
  GatewayCancel->setEnabled(running);
  GatewayOpen->setEnabled(!running);
  GatewaySave->setEnabled(!running && haveConfiguration);
  // Compare needs both a configuration and a reading to set it against.
  GatewayCompare->setEnabled(!running && haveConfiguration && reading_.has_value());
  GatewayApply->setEnabled(!running && haveConfiguration);
  // Report is allowed even with nothing read or opened.
  GatewayReport->setEnabled(!running);
  // A configuration does not change under a job that writes it or reads it back.
  const auto triggers = running
                            ? QAbstractItemView::NoEditTriggers
                            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::SelectedClicked;
  GatewaySystem->setEditTriggers(triggers);
  GatewayChannels->setEditTriggers(triggers);
}

void GatewayPage::setOutcome(const QString& words, const QStringList& lines, Tone tone) {
  SetTextColour(GatewayOutcome, tone == Tone::Good  ? kGoodColour
                                : tone == Tone::Bad ? kBadColour
                                                    : QColor(Qt::black));
  GatewayOutcome->setText(words);
  GatewayOutcome->setToolTip(words);
  // The list is replaced each time; an empty lines list just clears it.
  GatewayDifferences->clear();
  GatewayDifferences->addItems(lines);
}

void GatewayPage::endProgress(bool whole) {
  // steps 0 means no step came in since lastStep_ was reset, so the bar is left as it is.
  if (lastStep_.steps == 0) return;
  // A whole job fills the bar; otherwise the value stays and the text tells the step the job
  // stopped at.
  if (whole) {
    GatewayProgress->setValue(GatewayProgress->maximum());
    GatewayProgress->setFormat(
        QStringLiteral("%1: done, %2 of %2 steps").arg(lastStep_.task).arg(lastStep_.steps));
  } else {
    GatewayProgress->setFormat(QStringLiteral("%1: ended at step %2 of %3, %4")
                                   .arg(lastStep_.task)
                                   .arg(lastStep_.step)
                                   .arg(lastStep_.steps)
                                   .arg(lastStep_.exchange));
  }
}

void GatewayPage::replaceConfiguration(const kv::config::ConfigFile& file, Source source,
                                       const QString& shown) {
  // file_ is assigned before the reloads because both models read it by reference.
  file_ = file;
  source_ = source;
  edited_ = false;
  shownWords_ = shown;
  GatewayShown->setText(shownWords_);
  // Comparing and highlights are dropped, since they were against the configuration being
  // replaced.
  comparing_ = false;
  highlight({});
  systemModel_->reload();
  channelModel_->reload();
  GatewayChannels->resizeColumnsToContents();
  refreshButtons();
}

void GatewayPage::markEdited() {
  // The first edit of an empty page turns it into a configuration of its own, which enables Save
  // and Apply.
  if (source_ == Source::None) {
    source_ = Source::File;  // a configuration prepared from nothing
    shownWords_ = QStringLiteral("prepared on this page");
  }
  edited_ = true;
  GatewayShown->setText(shownWords_ + QStringLiteral(", edited"));
  // While comparing, each edit recomputes the highlights against the last reading.
  if (comparing_ && reading_)
    highlight(kv::gw::CompareConfigs(file_.gateway, *reading_, "file", "gateway"));
  refreshButtons();
}

void GatewayPage::highlight(const std::vector<kv::gw::Difference>& differences) {
  std::map<std::string, QString> byPath;
  // Keyed by path; two differences with the same path keep the later text.
  for (const kv::gw::Difference& d : differences) byPath[d.path] = QString::fromStdString(d.text);
  systemModel_->setDifferences(byPath);
  // The first model gets a copy and the second gets the map moved in.
  channelModel_->setDifferences(std::move(byPath));
}

void GatewayPage::stepped(const JobStep& step) {
  lastStep_ = step;
  GatewayProgress->setRange(0, step.steps);
  GatewayProgress->setValue(step.step);
  GatewayProgress->setFormat(QStringLiteral("%1: step %2 of %3, %4")
                                 .arg(step.task)
                                 .arg(step.step)
                                 .arg(step.steps)
                                 .arg(step.exchange));
}

ReportContent GatewayPage::reportContent() const {
  ReportContent content;
  content.at = now();
  // The link of the last job started on this page, or the current link when none ran.
  content.link = lastLink_.isEmpty() ? runner_->linkWords() : lastLink_;
  // A reading's version takes precedence over the file's, which is marked as coming from the file.
  if (reading_) {
    content.gatewayVersion =
        reading_->version ? QString::fromStdString(*reading_->version) : kUnknownText;
  } else if (file_.gateway.version) {
    content.gatewayVersion =
        QString::fromStdString(*file_.gateway.version) + QStringLiteral(" (from the file)");
  } else {
    content.gatewayVersion = kUnknownText;
  }
  content.configurationSource = shownWords_ + (edited_ ? QStringLiteral(", edited") : QString());
  content.config = file_.gateway;
  content.applyOutcome = applyOutcome_;
  content.applyDetails = applyDetails_;
  content.appliedAt = appliedAt_;
  content.notes = GatewayReportNotes->toPlainText();
  // The loop check, instrument configurations and current test come from the main form, not from
  // this page.
  content.loopCheck = form_.LastLoopCheck;
  content.configurations = form_.Configurations;
  content.currentTest = form_.LastCurrentTest;
  return content;
}

// ---- Jobs -------------------------------------------------------------------------------------

void GatewayPage::GatewayReadClick() {
  if (runner_->running()) return;
  refreshLink();
  // Opening the link belongs to the "System Parameter" page; nothing starts here without it.
  if (!runner_->linkOpen()) {
    setOutcome(QStringLiteral("read: the link is not open; open it on \"System Parameter\" first"));
    return;
  }
  lastLink_ = runner_->linkWords();
  // Reset so that endProgress leaves the bar alone if no step of this job is reported.
  lastStep_ = {};
  GatewayProgress->setValue(0);
  // false when the runner could not take the link.
  if (!runner_->read()) {
    setOutcome(QStringLiteral("read: another job has the link"));
    return;
  }
  setOutcome(QStringLiteral("reading the gateway..."));
  refreshButtons();
}

void GatewayPage::GatewayCancelClick() { runner_->cancel(); }

void GatewayPage::readDone(const ReadOutcome& outcome) {
  QString words = outcome.words;
  if (outcome.complete) {
    // Only a complete reading replaces reading_; an incomplete one leaves the previous reading in
    // place.
    reading_ = outcome.config;
    readAt_ = now();
    readLink_ = lastLink_;
    // An edited or opened configuration stays in the tables; otherwise, from nothing or from an
    // unedited earlier reading, the new reading replaces it.
    const bool keep = edited_ || source_ == Source::File;
    if (keep) {
      words += QStringLiteral(
                   "; the tables keep the configuration %1: Compare shows how the "
                   "gateway differs")
                   .arg(shownWords_);
      if (comparing_)
        highlight(kv::gw::CompareConfigs(file_.gateway, *reading_, "file", "gateway"));
    } else {
      kv::config::ConfigFile file;
      file.gateway = *reading_;
      file.readAt = readAt_;
      file.link = readLink_;
      replaceConfiguration(file, Source::Reading,
                           QStringLiteral("read from the gateway at %1").arg(timeOfDay(readAt_)));
    }
  }
  // The outcome's notes are shown even when the reading is incomplete, in red then.
  setOutcome(words, outcome.notes, outcome.complete ? Tone::Plain : Tone::Bad);
  endProgress(outcome.complete);
  refreshLink();
  refreshButtons();
}

void GatewayPage::GatewayApplyClick() {
  if (runner_->running()) return;
  if (source_ == Source::None) return;
  refreshLink();
  if (!runner_->linkOpen()) {
    setOutcome(
        QStringLiteral("apply: the link is not open; open it on \"System Parameter\" first"));
    return;
  }
  ApplyQuestion question;
  question.link = runner_->linkWords();
  // Planned with RS485 left alone, so frames counts the other settings frames; the RS485 frame is
  // asked about separately in the dialog.
  const kv::gw::ApplyPlan plan = kv::gw::PlanApply(file_.gateway, kv::gw::Rs485::Leave);
  question.frames = static_cast<int>(plan.frames.size());
  for (const kv::gw::SkippedFrame& skipped : plan.skipped)
    question.notWritten << QString::fromStdString(kv::gw::Describe(skipped));
  // Sections of the file that an apply does not write are listed with the frames it cannot fill.
  if (const std::string sections = kv::config::SectionsNotWrittenWords(file_); !sections.empty())
    question.notWritten << QString::fromStdString(sections);
  question.rs485 = Rs485Words(file_.gateway.system);
  question.serial = form_.SerialSelected();
  // Nothing to write at all, so the dialog is not shown.
  if (question.frames == 0 && !question.rs485) {
    setOutcome(QStringLiteral("apply: the configuration holds no setting that could be written"),
               question.notWritten);
    return;
  }
  // The changes are listed only against a reading; without one the dialog shows the configuration
  // uncompared.
  if (reading_) {
    question.compared = true;
    for (const kv::gw::Difference& d : GatewayJobRunner::Changes(file_.gateway, *reading_))
      question.changes << QString::fromStdString(d.text);
    question.rs485Now = Rs485Words(reading_->system);
  }
  const ApplyAnswer answer = confirmApply(question);
  if (!answer) {
    setOutcome(QStringLiteral("apply: not confirmed; nothing was written"));
    return;
  }
  lastLink_ = question.link;
  lastStep_ = {};
  // false when the runner could not take the link.
  if (!runner_->apply(file_.gateway, *answer)) {
    setOutcome(QStringLiteral("apply: another job has the link"));
    return;
  }
  setOutcome(QStringLiteral("applying the configuration..."));
  refreshButtons();
}

void GatewayPage::applied(const ApplyOutcome& outcome) {
  applyOutcome_ = outcome.words;
  applyDetails_ = outcome.details;
  appliedAt_ = now();
  // A read-back updates reading_ even when the apply did not verify.
  if (outcome.readBack) {
    reading_ = *outcome.readBack;
    readAt_ = appliedAt_;
    readLink_ = runner_->linkWords();
  }
  // Only a verified apply with a read-back replaces the tables.
  if (outcome.verified && outcome.readBack) {
    // The gateway as it now stands, RS485 settings left alone and settings the configuration
    // did not know included: what a report of the job has to show. The instrument sections,
    // which the apply did not write, stay for Save.
    kv::config::ConfigFile standing = file_;
    standing.gateway = *outcome.readBack;
    standing.readAt = appliedAt_;
    standing.link = readLink_;
    replaceConfiguration(
        standing, Source::Reading,
        QStringLiteral("applied to the gateway and verified at %1").arg(timeOfDay(appliedAt_)));
  } else {
    // What did not take is shown where it stands.
    comparing_ = !outcome.notTaken.empty();
    highlight(outcome.notTaken);
  }
  setOutcome(outcome.words, outcome.details, outcome.verified ? Tone::Good : Tone::Bad);
  // The bar is shown full when the apply verified or when the read-back found settings that did
  // not take; otherwise it shows where the job stopped.
  endProgress(outcome.verified || !outcome.notTaken.empty());
  refreshLink();
  refreshButtons();
}

// ---- Files and the report ---------------------------------------------------------------------

void GatewayPage::GatewaySaveClick() {
  if (source_ == Source::None) return;
  const QString path = askSavePath();
  if (path.isEmpty()) return;
  // An empty string means the file was written.
  const QString error = kv::config::SaveConfigFile(path, file_);
  if (!error.isEmpty()) {
    setOutcome(QStringLiteral("save: ") + error, {}, Tone::Bad);
    // showError is optional; the outcome line shows the error either way.
    if (showError) showError(error);
    return;
  }
  setOutcome(QStringLiteral("saved to %1").arg(path));
}

void GatewayPage::GatewayOpenClick() {
  if (runner_->running()) return;
  const QString path = askOpenPath();
  if (path.isEmpty()) return;
  const kv::config::LoadResult loaded = kv::config::ReadConfigFile(path);
  // A file that does not load leaves the current configuration and reading untouched.
  if (!loaded.file) {
    // Nothing of a file that does not load is taken.
    const QString error =
        QStringLiteral("%1 was not opened: %2").arg(FileWords(path), loaded.error);
    setOutcome(QStringLiteral("open: ") + error, {}, Tone::Bad);
    if (showError) showError(error);
    return;
  }
  replaceConfiguration(*loaded.file, Source::File,
                       QStringLiteral("opened from %1").arg(FileWords(path)));
  QStringList notes;
  // Settings left null in the file are named both in words and by their path in the file.
  for (const std::string& unknown : kv::gw::UnknownSettings(file_.gateway))
    notes << QStringLiteral("%1 is unknown (null at %2 in the file)")
                 .arg(QString::fromStdString(kv::gw::PathWords(unknown)),
                      QString::fromStdString(unknown));
  setOutcome(QStringLiteral("opened %1").arg(path), notes);
}

void GatewayPage::GatewayCompareClick() {
  if (!reading_ || source_ == Source::None) return;
  const auto differences = kv::gw::CompareConfigs(file_.gateway, *reading_, "file", "gateway");
  comparing_ = true;
  highlight(differences);
  QStringList lines;
  for (const kv::gw::Difference& d : differences) lines << QString::fromStdString(d.text);
  // One difference gives "1 setting differs", three give "3 settings differ".
  QString words =
      differences.empty()
          ? QStringLiteral("compare: the configuration equals the last reading")
          : QStringLiteral("compare: %1 setting%2 differ%3 from the last reading (at %4)")
                .arg(differences.size())
                .arg(differences.size() == 1 ? "" : "s")
                .arg(differences.size() == 1 ? "s" : "")
                .arg(timeOfDay(readAt_));
  // The page reads the gateway, not its instruments: a section's fields are shown, not judged.
  const QStringList notCompared = InstrumentFieldLines(file_);
  if (!notCompared.isEmpty()) {
    words += QStringLiteral("; %1 instrument field%2 not compared: %3")
                 .arg(notCompared.size())
                 .arg(notCompared.size() == 1 ? "" : "s")
                 .arg(kInstrumentsNotRead);
  }
  // The gateway differences come first, then the instrument fields that were not compared.
  setOutcome(words, lines + notCompared);
}

void GatewayPage::GatewayReportClick() {
  const QString path = askReportPath();
  if (path.isEmpty()) return;
  // The report takes the page's state at the moment of the click, including the notes as typed.
  const QString error = WriteReportPdf(path, reportContent());
  if (!error.isEmpty()) {
    setOutcome(QStringLiteral("report: ") + error, {}, Tone::Bad);
    if (showError) showError(error);
    return;
  }
  setOutcome(QStringLiteral("report written to %1").arg(path));
}
