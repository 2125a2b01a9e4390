/*
 * Carries the loop current tab through a test. setup turns the typed points and tolerance into
 * numbers before the job starts, and clear empties the table when it does start. While the job
 * runs with asking on, ask appends one row per channel for the forced point and holds the job's
 * ControlSystemEntry. next runs when the technician presses the next button: it copies the typed
 * readings into that entry, marks it done and lets go of it. showResult then rebuilds the table
 * from the final result. Rows are found by channel and forced current through the UserRole data on
 * their first two cells, not by the text shown.
 */
#include "app/instruments/current_test_panel.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "app/widgets/outcome_colours.h"
#include "gateway/setting_words.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
// An absent value prints as "-".
QString Ma(const std::optional<double>& value) {
  return value ? Text(kv::loopcheck::MaText(*value)) : QStringLiteral("-");
}

// Every cell made here is read-only and carries its own text as a tooltip.
QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setToolTip(text);
  return item;
}

}  // namespace

CurrentTestPanel::CurrentTestPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CurrentTestPanel"));
  // The fields start at three points and a tolerance of 0.02 mA.
  CurrentPoints = new QLineEdit(QStringLiteral("4, 12, 20"));
  CurrentPoints->setObjectName(QStringLiteral("CurrentPoints"));
  CurrentTolerance = new QLineEdit(QStringLiteral("0.02"));
  CurrentTolerance->setObjectName(QStringLiteral("CurrentTolerance"));
  CurrentTolerance->setMaximumWidth(70);
  CurrentAsk = new QCheckBox(QStringLiteral("Ask for the control system's reading"));
  CurrentAsk->setObjectName(QStringLiteral("CurrentAsk"));
  CurrentTest = new QPushButton(QStringLiteral("Test loop current"));
  CurrentTest->setObjectName(QStringLiteral("CurrentTest"));
  CurrentNext = new QPushButton(QStringLiteral("Readings typed: next point"));
  CurrentNext->setObjectName(QStringLiteral("CurrentNext"));
  // Next is enabled only while ask() holds an entry for the job.
  CurrentNext->setEnabled(false);

  CurrentTable = new QTableWidget(0, kColumnCount);
  CurrentTable->setObjectName(QStringLiteral("CurrentTable"));
  CurrentTable->setHorizontalHeaderLabels(
      {QStringLiteral("Channel"), QStringLiteral("Forced"), QStringLiteral("Instrument says"),
       QStringLiteral("Gateway publishes"), QStringLiteral("Control system"),
       QStringLiteral("Difference"), QStringLiteral("Verdict")});
  CurrentTable->verticalHeader()->hide();
  CurrentTable->setWordWrap(false);
  CurrentTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  CurrentTable->verticalHeader()->setDefaultSectionSize(CurrentTable->fontMetrics().height() + 4);
  CurrentTable->horizontalHeader()->setStretchLastSection(true);
  CurrentTable->resizeColumnsToContents();

  auto* what = new QHBoxLayout;
  what->addWidget(new QLabel(QStringLiteral("Points (mA):")));
  what->addWidget(CurrentPoints);
  what->addWidget(new QLabel(QStringLiteral("Tolerance (mA):")));
  what->addWidget(CurrentTolerance);
  what->addWidget(CurrentAsk);
  what->addWidget(CurrentTest);
  what->addWidget(CurrentNext);
  what->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(what);
  layout->addWidget(CurrentTable, 1);

  connect(CurrentTest, &QPushButton::clicked, this, [this] {
    if (onTest) onTest();
  });
  connect(CurrentNext, &QPushButton::clicked, this, [this] { next(); });
}

std::optional<std::pair<std::vector<double>, double>> CurrentTestPanel::setup(QString& why) const {
  std::vector<double> points;
  // With SkipEmptyParts, a doubled or trailing comma adds no empty point.
  for (const QString& item : CurrentPoints->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    points.push_back(QLocale().toDouble(item.trimmed(), &ok));
    if (!ok) points.back() = item.trimmed().toDouble(&ok);
    if (!ok) {
      why = QStringLiteral("Points: \"%1\" is no current in mA.").arg(item.trimmed());
      return std::nullopt;
    }
  }
  bool ok = false;
  double tolerance = QLocale().toDouble(CurrentTolerance->text().trimmed(), &ok);
  if (!ok) tolerance = CurrentTolerance->text().trimmed().toDouble(&ok);
  if (!ok) {
    // The refusal quotes the tolerance field untrimmed, as typed.
    why = QStringLiteral("Tolerance: \"%1\" is no number of mA.").arg(CurrentTolerance->text());
    return std::nullopt;
  }
  // Checks beyond parsing are left to CheckCurrentPlan, and its refusal words go to why.
  if (const auto refusal = kv::loopcheck::CheckCurrentPlan(points, tolerance)) {
    why = Text(*refusal);
    return std::nullopt;
  }
  return std::make_pair(points, tolerance);
}

void CurrentTestPanel::clear() {
  // Spans are cleared along with the rows, since showResult spans a channel's closing row across
  // columns. The entry is dropped without being marked done, and the next button is disabled.
  CurrentTable->clearSpans();
  CurrentTable->setRowCount(0);
  entry_.reset();
  CurrentNext->setEnabled(false);
}

// Matches on the UserRole data that ask and showResult store. The exact double comparison finds
// the row because next looks up the same askedAt_ value that ask stored. Gives -1 when no row
// matches, for example after clear.
int CurrentTestPanel::rowOf(int channel, double milliamperes) const {
  for (int r = 0; r < CurrentTable->rowCount(); ++r)
    if (CurrentTable->item(r, kChannel)->data(Qt::UserRole).toInt() == channel &&
        CurrentTable->item(r, kForced)->data(Qt::UserRole).toDouble() == milliamperes)
      return r;
  return -1;
}

void CurrentTestPanel::ask(const kv::loopcheck::AskAt& at) {
  // The entry, channels and current are kept for next. Each point appends its own block of rows,
  // so three points on two channels leave six rows until showResult replaces them.
  entry_ = at.entry;
  askedChannels_ = at.channels;
  askedAt_ = at.milliamperes;
  for (int c : at.channels) {
    const int row = CurrentTable->rowCount();
    CurrentTable->insertRow(row);
    // The channel shows 1-based, and its UserRole data keeps the 0-based number that rowOf
    // compares.
    QTableWidgetItem* channel = Cell(QString::number(c + 1));
    channel->setData(Qt::UserRole, c);
    QTableWidgetItem* forced = Cell(Text(kv::loopcheck::MaText(at.milliamperes)));
    forced->setData(Qt::UserRole, at.milliamperes);
    CurrentTable->setItem(row, kChannel, channel);
    CurrentTable->setItem(row, kForced, forced);
    // Every remaining column first gets a read-only cell. The Control system cell is then replaced
    // by a plain item, which keeps the default editable flags.
    for (int column = kInstrument; column < kColumnCount; ++column)
      CurrentTable->setItem(row, column, Cell({}));
    // The one cell the technician types in.
    auto* typed = new QTableWidgetItem;
    typed->setToolTip(QStringLiteral("What the control system shows, in mA"));
    CurrentTable->setItem(row, kControlSystem, typed);
  }
  CurrentNext->setEnabled(true);
}

// Without an entry, a press does nothing. Only readings that parse are stored under their channel,
// so an empty or unreadable cell leaves that channel without a reading. The entry is marked done
// in any case and then dropped, so a second press does nothing.
void CurrentTestPanel::next() {
  if (!entry_) return;
  for (int c : askedChannels_) {
    const int row = rowOf(c, askedAt_);
    if (row < 0) continue;
    const QString typed = CurrentTable->item(row, kControlSystem)->text().trimmed();
    bool ok = false;
    double value = QLocale().toDouble(typed, &ok);
    if (!ok) value = typed.toDouble(&ok);
    if (ok) entry_->readings[c] = value;
  }
  entry_->done = true;
  entry_.reset();
  CurrentNext->setEnabled(false);
}

void CurrentTestPanel::showResult(const kv::loopcheck::CurrentTestResult& result) {
  // Starts from an empty table and no entry, the same reset as clear, and rebuilds every row from
  // the result.
  CurrentTable->clearSpans();
  CurrentTable->setRowCount(0);
  entry_.reset();
  CurrentNext->setEnabled(false);
  for (const kv::loopcheck::ChannelCurrentTest& c : result.channels) {
    const QString channel = QString::number(c.channel + 1);
    for (const kv::loopcheck::CurrentPoint& p : c.points) {
      const int row = CurrentTable->rowCount();
      CurrentTable->insertRow(row);
      // The verdict's text, followed by ": " and the point's words when it has any.
      const QString verdict = QString::fromLatin1(kv::loopcheck::PointVerdictText(p.verdict)) +
                              (p.words.empty() ? QString() : QStringLiteral(": ") + Text(p.words));
      const QString texts[kColumnCount] = {
          channel,
          Ma(p.forced),
          Ma(p.instrument ? std::optional<double>(*p.instrument) : std::nullopt),
          Ma(p.gateway),
          Ma(p.controlSystem),
          Ma(p.difference),
          verdict};
      for (int column = 0; column < kColumnCount; ++column)
        CurrentTable->setItem(row, column, Cell(texts[column]));
      // The same UserRole data as in ask, so rowOf also matches rows that showResult made.
      CurrentTable->item(row, kChannel)->setData(Qt::UserRole, c.channel);
      CurrentTable->item(row, kForced)->setData(Qt::UserRole, p.forced);
      CurrentTable->item(row, kVerdict)
          ->setForeground(QBrush(p.verdict == kv::loopcheck::PointVerdict::Pass ? kGoodColour
                                                                                : kBadColour));
    }
    // The channel's end: dropped out, and whether its loop was given back.
    QStringList words;
    // A closing row is added only when the channel did not finish or its release has words. Its
    // text spans from the Forced column to the last one.
    if (!c.status.done()) words << Text(c.status.words);
    if (c.released) words << Text(c.released->words);
    if (words.isEmpty()) continue;
    const int row = CurrentTable->rowCount();
    CurrentTable->insertRow(row);
    CurrentTable->setItem(row, kChannel, Cell(channel));
    CurrentTable->setItem(row, kForced, Cell(words.join(QStringLiteral("; "))));
    CurrentTable->setSpan(row, kForced, 1, kColumnCount - kForced);
    // The row is red when the channel stopped early or its loop's release was not confirmed.
    const bool bad = !c.status.done() || (c.released && !c.released->confirmed);
    CurrentTable->item(row, kForced)->setForeground(QBrush(bad ? kBadColour : kGoodColour));
  }
  // Columns are fitted once, after every row is in.
  CurrentTable->resizeColumnsToContents();
}
