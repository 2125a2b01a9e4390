/*
 * Builds a table with one row per configure field and keeps a copy of what the instrument holds
 * (held_), together with the channel it was read from (channel_). A read lands in showFound, which
 * fills "As found" and seeds "New value". A write's result lands in showResult, which fills "As
 * left" and the outcomes, then seeds "New value" again from what was left. request compares each
 * typed value with held_ and builds a ConfigureRequest from the values that differ, so showFound
 * must have run for the channel now chosen. changes then puts that same request into words for the
 * page's question.
 */
#include "app/instruments/configure_panel.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/widgets/outcome_colours.h"

namespace {

using kv::jobs::ConfigureField;

QString Text(const std::string& text) { return QString::fromStdString(text); }
// The length is passed with the pointer because a string_view need not end in a null character.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A field's row is its position in ConfigureFields(), the same order the constructor uses to make
// the rows. A field that is not in the list gives the list's size, one past the last row.
int RowOf(ConfigureField field) {
  const auto fields = kv::jobs::ConfigureFields();
  return static_cast<int>(
      std::find_if(fields.begin(), fields.end(),
                   [field](const kv::jobs::ConfigureFieldName& f) { return f.field == field; }) -
      fields.begin());
}

}  // namespace

// The separator is kept so that numbers are shown and typed back with the same decimal character.
ConfigurePanel::ConfigurePanel(char decimalSeparator, QWidget* parent)
    : QWidget(parent), decimalSeparator_(decimalSeparator) {
  setObjectName(QStringLiteral("InstrumentConfigurePanel"));
  ConfigureChannel = new QComboBox;
  ConfigureChannel->setObjectName(QStringLiteral("ConfigureChannel"));
  // Items read "1" to "8" while the index is 0-based: onRead passes currentIndex, so "1" is
  // channel 0.
  for (int c = 1; c <= 8; ++c) ConfigureChannel->addItem(QString::number(c));
  ConfigureRead = new QPushButton(QStringLiteral("Read"));
  ConfigureRead->setObjectName(QStringLiteral("ConfigureRead"));
  ConfigureWrite = new QPushButton(QStringLiteral("Write"));
  ConfigureWrite->setObjectName(QStringLiteral("ConfigureWrite"));
  ConfigureResetChanged = new QCheckBox(QStringLiteral("Reset the configuration changed flag"));
  ConfigureResetChanged->setObjectName(QStringLiteral("ConfigureResetChanged"));

  const auto fields = kv::jobs::ConfigureFields();
  // The row count is fixed here from ConfigureFields() and rows are never added or removed later,
  // so RowOf's index is always a row of this table.
  ConfigureFields = new QTableWidget(static_cast<int>(fields.size()), kColumnCount);
  ConfigureFields->setObjectName(QStringLiteral("ConfigureFields"));
  ConfigureFields->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("As found"),
                                              QStringLiteral("New value"),
                                              QStringLiteral("As left"), QStringLiteral("Outcome")});
  ConfigureFields->verticalHeader()->hide();
  ConfigureFields->setWordWrap(false);
  ConfigureFields->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows keep a fixed height of the font plus 6 pixels instead of sizing to their contents.
  ConfigureFields->verticalHeader()->setDefaultSectionSize(ConfigureFields->fontMetrics().height() +
                                                           6);
  ConfigureFields->horizontalHeader()->setStretchLastSection(true);
  // Any trigger starts an edit, but only items that keep the editable flag can be edited, and that
  // is the New value column alone.
  ConfigureFields->setEditTriggers(QAbstractItemView::AllEditTriggers);
  for (int row = 0; row < ConfigureFields->rowCount(); ++row) {
    for (int column = 0; column < kColumnCount; ++column) {
      auto* item = new QTableWidgetItem;
      // Only the new value is typed.
      if (column != kNew) item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      ConfigureFields->setItem(row, column, item);
    }
    const auto& f = fields[static_cast<std::size_t>(row)];
    setCell(row, kField, Text(f.label));
    // These three fields need a particular form of text, so their New value cell shows the form as
    // a tooltip. Every other field gets an empty tooltip. setCell never overwrites a New value
    // tooltip, so these hints stay.
    ConfigureFields->item(row, kNew)->setToolTip(
        f.field == ConfigureField::Date    ? QStringLiteral("YYYY-MM-DD")
        : f.field == ConfigureField::Range ? QStringLiteral("LOWER:UPPER, in the PV units")
        : f.field == ConfigureField::Units ? QStringLiteral("a unit's name: bar, KPa, degC, m3/h")
                                           : QString());
  }
  ConfigureFields->resizeColumnsToContents();
  // The New value column is made at least 180 pixels wide, so an empty column still leaves room to
  // type.
  ConfigureFields->setColumnWidth(kNew, std::max(ConfigureFields->columnWidth(kNew), 180));

  // What to do in one row above, the fields with the whole width below.
  auto* what = new QHBoxLayout;
  what->addWidget(new QLabel(QStringLiteral("Channel:")));
  what->addWidget(ConfigureChannel);
  what->addWidget(ConfigureRead);
  what->addWidget(ConfigureWrite);
  what->addSpacing(12);
  what->addWidget(ConfigureResetChanged);
  what->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(what);
  layout->addWidget(ConfigureFields, 1);

  // Read passes the chosen channel. Write passes nothing, because request() takes the channel that
  // showFound stored.
  connect(ConfigureRead, &QPushButton::clicked, this, [this] {
    if (onRead) onRead(ConfigureChannel->currentIndex());
  });
  connect(ConfigureWrite, &QPushButton::clicked, this, [this] {
    if (onWrite) onWrite();
  });
}

// Every column except New value repeats its text as a tooltip, so a narrowed cell can still be
// read in full.
void ConfigurePanel::setCell(int row, int column, const QString& text) {
  QTableWidgetItem* item = ConfigureFields->item(row, column);
  item->setText(text);
  if (column != kNew) item->setToolTip(text);
}

void ConfigurePanel::showFound(int channel, const kv::jobs::InstrumentTarget& found) {
  // channel_ and held_ record which instrument the rows describe. Moving the combo box to the same
  // channel keeps request's channel test satisfied right after a read.
  channel_ = channel;
  held_ = found;
  ConfigureChannel->setCurrentIndex(channel);
  for (const kv::jobs::ConfigureFieldName& f : kv::jobs::ConfigureFields()) {
    const int row = RowOf(f.field);
    // A field the read did not yield shows empty.
    setCell(row, kFound, Text(kv::jobs::FieldText(found, f.field, decimalSeparator_).value_or("")));
    setCell(row, kNew,
            Text(kv::jobs::FieldEditText(found, f.field, decimalSeparator_).value_or("")));
    // The "As left" and "Outcome" cells are emptied, so an earlier write's result is not read as
    // belonging to this read.
    setCell(row, kLeft, {});
    setCell(row, kOutcome, {});
  }
  ConfigureFields->resizeColumnToContents(kFound);
}

void ConfigurePanel::showResult(const kv::jobs::InstrumentConfiguration& c) {
  // held_ becomes the values as left, so the next request is compared with what this write left in
  // the instrument.
  held_ = c.asLeft;
  for (const kv::jobs::ConfigureFieldName& f : kv::jobs::ConfigureFields()) {
    const int row = RowOf(f.field);
    setCell(row, kFound, Text(kv::jobs::FieldText(c.asFound, f.field, decimalSeparator_).value_or("")));
    setCell(row, kLeft, Text(kv::jobs::FieldText(c.asLeft, f.field, decimalSeparator_).value_or("")));
    // The next change starts from what the instrument holds now.
    setCell(row, kNew,
            Text(kv::jobs::FieldEditText(c.asLeft, f.field, decimalSeparator_).value_or("")));
    QString outcome;
    QColor colour = QColor(Qt::black);
    // The loop does not stop at the first match: a field written more than once shows the words
    // and colour of its last write.
    for (const kv::jobs::FieldWrite& w : c.writes) {
      if (w.field != f.field) continue;
      outcome = Text(w.words);
      colour = w.verdict == kv::jobs::WriteVerdict::Written ? kGoodColour : kBadColour;
    }
    // A field listed as unchanged gets this text in place of any write's words, but keeps the
    // colour already chosen: black when no write named it.
    if (std::find(c.unchanged.begin(), c.unchanged.end(), f.field) != c.unchanged.end())
      outcome = QStringLiteral("as wanted already: not written");
    setCell(row, kOutcome, outcome);
    ConfigureFields->item(row, kOutcome)->setForeground(QBrush(colour));
  }
  ConfigureFields->resizeColumnToContents(kFound);
  ConfigureFields->resizeColumnToContents(kLeft);
}

// Each typed value is compared with the text that held_ gives for the same field, and only values
// that differ are stored in request.wanted. For Range and Damping, a non-dot separator is turned
// into a dot first: with ',' the text "0,5:10" becomes "0.5:10". Text fields such as the tag keep
// their commas.
std::optional<kv::jobs::ConfigureRequest> ConfigurePanel::request(QString& why) const {
  // channel_ is -1 until a read arrives. A channel picked in the combo box after the read also
  // refuses, because held_ then describes another instrument.
  if (channel_ < 0 || channel_ != ConfigureChannel->currentIndex()) {
    why = QStringLiteral("Read the instrument on channel %1 first: its fields are written only "
                         "where they differ from what it holds.")
              .arg(ConfigureChannel->currentIndex() + 1);
    return std::nullopt;
  }
  kv::jobs::ConfigureRequest request;
  request.channel = channel_;
  request.resetConfigurationChanged = ConfigureResetChanged->isChecked();
  for (const kv::jobs::ConfigureFieldName& f : kv::jobs::ConfigureFields()) {
    // The text is trimmed, so spaces typed around a value do not count as a change.
    const QString typed = ConfigureFields->item(RowOf(f.field), kNew)->text().trimmed();
    const QString held =
        Text(kv::jobs::FieldEditText(held_, f.field, decimalSeparator_).value_or(""));
    // An untouched cell still holds the edit text that showFound or showResult put there, so it is
    // skipped here and never enters the request.
    if (typed == held) continue;
    std::string text = typed.toStdString();
    const bool number = f.field == ConfigureField::Range || f.field == ConfigureField::Damping;
    if (number && decimalSeparator_ != '.') std::replace(text.begin(), text.end(), decimalSeparator_, '.');
    // The first field whose text cannot be stored stops the request, and its refusal words become
    // why.
    if (const auto refusal = kv::jobs::SetFieldFromText(request.wanted, f.field, text)) {
      why = Text(*refusal);
      return std::nullopt;
    }
  }
  // CheckTarget judges the wanted values together after each has been stored alone. Only its first
  // refusal is shown.
  const std::vector<std::string> refusals = kv::jobs::CheckTarget(request.wanted);
  if (!refusals.empty()) {
    why = Text(refusals.front());
    return std::nullopt;
  }
  // A typed text that differs from the held text may still store the value held, so SameAsStored
  // decides field by field. With no field that differs and the reset box clear, there is nothing
  // to send. With the box ticked, the request goes out even when no field changes.
  const auto set = kv::jobs::FieldsSet(request.wanted);
  const bool differs = std::any_of(set.begin(), set.end(), [&](ConfigureField field) {
    return !kv::jobs::SameAsStored(request.wanted, held_, field);
  });
  if (!differs && !request.resetConfigurationChanged) {
    why = QStringLiteral("Nothing to write: every new value is what the instrument holds.");
    return std::nullopt;
  }
  return request;
}

// Uses the same SameAsStored test as request, so the question lists exactly the fields that
// differ. A field whose held value is unknown shows "?" before the arrow.
QStringList ConfigurePanel::changes(const kv::jobs::ConfigureRequest& request) const {
  QStringList lines;
  for (ConfigureField field : kv::jobs::FieldsSet(request.wanted)) {
    if (kv::jobs::SameAsStored(request.wanted, held_, field)) continue;
    lines << QStringLiteral("%1: %2 → %3")
                 .arg(Text(kv::jobs::FieldLabel(field)),
                      Text(kv::jobs::FieldText(held_, field, decimalSeparator_).value_or("?")),
                      Text(kv::jobs::FieldText(request.wanted, field, decimalSeparator_).value_or("")));
  }
  // The notes that StoredAsNotes gives for the wanted values follow the field lines, and the flag
  // reset comes last when it is asked for.
  for (const std::string& note : kv::jobs::StoredAsNotes(request.wanted)) lines << Text(note);
  if (request.resetConfigurationChanged)
    lines << QStringLiteral("then the configuration changed flag is reset");
  return lines;
}
