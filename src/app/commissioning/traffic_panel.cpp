/*
 * Builds the traffic log group: a table view over a TrafficModel, with Clear, Copy and Save
 * buttons. The panel watches the model's row inserts and keeps the view on the newest entry only
 * while it was already at the bottom. Clearing goes through the log, and the model's listener then
 * announces the reset. Copy and save take the full entries from the log, not the shortened cell
 * text. The save path and the error display are function members that others can replace.
 */
#include "app/commissioning/traffic_panel.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <sstream>

#include "app/widgets/table_copy.h"

namespace {

// Gives the button an object name, so it can be found by name, e.g. with findChild.
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

TrafficPanel::TrafficPanel(kv::TrafficLog& log, QWidget* parent)
    : QGroupBox(QStringLiteral("Traffic log"), parent), log_(log) {
  setObjectName(QStringLiteral("TrafficPanel"));
  // The model is the panel's child, so Qt deletes it with the panel, and its destructor detaches
  // it from the log.
  model_ = new TrafficModel(log_, this);

  TrafficView = new QTableView(this);
  TrafficView->setObjectName(QStringLiteral("TrafficView"));
  TrafficView->setModel(model_);
  TrafficView->setSelectionBehavior(QAbstractItemView::SelectRows);
  TrafficView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TrafficView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TrafficView->setWordWrap(false);
  TrafficView->setTextElideMode(Qt::ElideRight);
  // Fixed row heights: nothing is measured per entry, however long the log grows.
  QHeaderView* rows = TrafficView->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(TrafficView->fontMetrics().height() + 4);
  rows->hide();
  QHeaderView* columns = TrafficView->horizontalHeader();
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setStretchLastSection(true);
  // Starting widths in pixels for the first six columns; the operator can resize them, and the
  // last one also stretches.
  const int widths[] = {60, 86, 62, 110, 190, 300};
  for (int i = 0; i < 6; ++i) columns->resizeSection(i, widths[i]);

  ClearLogButton = NamedButton(this, "ClearLogButton", QStringLiteral("Clear Log"));
  CopyLogButton = NamedButton(this, "CopyLogButton", QStringLiteral("Copy Selection"));
  SaveLogButton = NamedButton(this, "SaveLogButton", QStringLiteral("Save CSV..."));
  connect(ClearLogButton, &QPushButton::clicked, this, [this] { clearLog(); });
  connect(CopyLogButton, &QPushButton::clicked, this, [this] { copySelection(); });
  connect(SaveLogButton, &QPushButton::clicked, this, [this] { saveLog(); });
  // The whole of each selected entry, as the button copies it, not the cells cut for display.
  SetCopyKey(TrafficView, [this] { copySelection(); });

  // rowsAboutToBeInserted fires before the scroll range grows, so the bottom test sees the old
  // range; rowsInserted then scrolls only if the view was at the bottom.
  connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { rowsComing(); });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { rowsCame(); });

  askSavePath = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save traffic log"),
                                        QStringLiteral("traffic.csv"),
                                        QStringLiteral("CSV files (*.csv);;All files (*)"));
  };

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ClearLogButton);
  buttons->addWidget(CopyLogButton);
  buttons->addWidget(SaveLogButton);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(TrafficView, 1);
  layout->addLayout(buttons);
}

void TrafficPanel::rowsComing() {
  const QScrollBar* bar = TrafficView->verticalScrollBar();
  // At the maximum means the newest row was in view; an empty log has value and maximum 0, so
  // following stays on.
  followEnd_ = bar->value() >= bar->maximum();
}

void TrafficPanel::rowsCame() {
  if (followEnd_) TrafficView->scrollToBottom();
}

void TrafficPanel::clearLog() { log_.clear(); }

void TrafficPanel::copySelection() {
  QModelIndexList selected = TrafficView->selectionModel()->selectedRows();
  // selectedRows follows the order of selection; sorting by row puts the oldest entry first.
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<const kv::TrafficEntry*> rows;
  for (const QModelIndex& index : selected) rows.push_back(&model_->entry(index.row()));
  // With nothing selected, the clipboard is left untouched.
  if (rows.empty()) return;
  QGuiApplication::clipboard()->setText(QString::fromStdString(kv::TrafficRowsText(rows)));
}

void TrafficPanel::saveLog() {
  const QString path = askSavePath ? askSavePath() : QString();
  // An empty path, from Cancel or with no dialog set, saves nothing.
  if (path.isEmpty()) return;
  QString error;
  // A failure reaches the operator only if showError is set.
  if (!saveCsv(path, &error) && showError) showError(error);
}

bool TrafficPanel::saveCsv(const QString& path, QString* error) const {
  std::ostringstream csv;
  // The whole text is built in memory before the file is opened.
  kv::WriteTrafficCsv(csv, log_.entries());
  const std::string text = csv.str();
  QFile file(path);
  // Each step short-circuits: a failed open skips the write, and a short write or a failed flush
  // also counts as failure; errorString then gives the reason.
  const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       file.write(text.data(), static_cast<qint64>(text.size())) ==
                           static_cast<qint64>(text.size()) &&
                       file.flush();
  if (!written && error)
    *error = QStringLiteral("The traffic log could not be saved to %1: %2")
                 .arg(path, file.errorString());
  return written;
}
