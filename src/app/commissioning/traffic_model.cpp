/*
 * Presents a kv::TrafficLog as a flat table and mirrors its changes. The constructor registers the
 * model as the log's listener and the destructor removes it. The log's before and after notices
 * map onto Qt's begin and end calls for insert, remove and reset, so views update row by row.
 * Cells read straight from the log, and long byte columns are cut for display only.
 */
#include "app/commissioning/traffic_model.h"

TrafficModel::TrafficModel(kv::TrafficLog& log, QObject* parent)
    : QAbstractTableModel(parent), log_(log) {
  log_.addListener(this);
}

TrafficModel::~TrafficModel() { log_.removeListener(this); }

int TrafficModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(log_.size());
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kv::kTrafficColumnCount);
}

const kv::TrafficEntry& TrafficModel::entry(int row) const {
  return log_.at(static_cast<std::size_t>(row));
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
  // An index out of range gets an empty variant and never reaches log_.at.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const auto column = static_cast<std::size_t>(index.column());
  const bool bytesColumn = column == kv::kHexColumn || column == kv::kTextColumn;
  if (role == Qt::DisplayRole) {
    const kv::TrafficEntry& e = entry(index.row());
    // Only the display text is cut: a copy of the entry keeps the first kCellBytes bytes and an
    // ellipsis marks the cut, e.g. a 300-byte frame shows 256; the tooltip below uses the whole
    // entry.
    if (bytesColumn && e.bytes.size() > kCellBytes) {
      kv::TrafficEntry head = e;
      head.bytes.resize(kCellBytes);
      return QString::fromStdString(kv::TrafficColumn(head, column)) + QStringLiteral(" \u2026");
    }
    return QString::fromStdString(kv::TrafficColumn(e, column));
  }
  if (role == Qt::ToolTipRole && bytesColumn)
    return QString::fromStdString(kv::TrafficColumn(entry(index.row()), column));
  // Column 0 is right-aligned.
  if (role == Qt::TextAlignmentRole && column == 0)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  return {};
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const auto& titles = kv::TrafficColumnTitles();
  if (section < 0 || section >= static_cast<int>(titles.size())) return {};
  return QString::fromStdString(titles[static_cast<std::size_t>(section)]);
}

void TrafficModel::aboutToAppend(std::size_t row) {
  // The log gives the new row's index before appending, so the begin call comes before the change
  // as Qt requires.
  beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
}

void TrafficModel::appended(const kv::TrafficEntry&) { endInsertRows(); }

// The oldest entry is row 0, so a drop removes the first row.
void TrafficModel::aboutToDropOldest() { beginRemoveRows(QModelIndex(), 0, 0); }

void TrafficModel::droppedOldest() { endRemoveRows(); }

void TrafficModel::aboutToClear() { beginResetModel(); }

void TrafficModel::cleared() { endResetModel(); }
