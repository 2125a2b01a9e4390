/*
 * A base table model whose subclasses map each index either to a setting cell or to a cell of
 * words. This part answers Qt's data, flags and setData for the setting cells and writes edits
 * straight into the shared configuration. It also keeps a map from differing paths to words, which
 * colours those cells and gives their tool tips. An edit the cell functions refuse is reported
 * through onRejected and changes nothing. An accepted edit notifies the view, then the subclass,
 * then onEdited.
 */
#include "app/gateway/setting_table_model.h"

#include <utility>

#include "gateway/setting_words.h"

const QColor SettingTableModel::kDifferent(0xFF, 0xD0, 0x60);

// cells_ is built once and points into config, so reload can reset the view without rebuilding it.
SettingTableModel::SettingTableModel(kv::gw::GatewayConfig& config, QObject* parent)
    : QAbstractTableModel(parent), config_(config), cells_(SettingCells(config)) {}

void SettingTableModel::reload() {
  // The cells point into config_, which stays the same object: only what they show changed.
  beginResetModel();
  endResetModel();
}

void SettingTableModel::setDifferences(std::map<std::string, QString> differences) {
  differences_ = std::move(differences);
  // Not a reset: an edit while the differences are shown keeps the view where it is.
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                     {Qt::BackgroundRole, Qt::ToolTipRole});
}

bool SettingTableModel::highlighted(const QModelIndex& index) const {
  const std::string path = pathAt(index);
  // An empty path means a cell of words, which is never highlighted.
  return !path.empty() && differences_.contains(path);
}

std::string SettingTableModel::pathAt(const QModelIndex& index) const {
  const SettingCell* cell = index.isValid() ? settingAt(index) : nullptr;
  return cell ? cell->path : std::string();
}

QVariant SettingTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const SettingCell* cell = settingAt(index);
  if (!cell) return wordsAt(index, role);
  const auto difference = differences_.find(cell->path);
  switch (role) {
    case Qt::DisplayRole:
      // A custom meter's setting on another instrument is left blank: it is not unknown.
      return applies(index) ? CellText(*cell) : QString();
    case Qt::EditRole: {
      const QStringList items = CellItems(*cell);
      // A list cell edits as its item index, -1 when unknown. A typed cell starts empty when
      // unknown rather than showing "?".
      if (!items.isEmpty()) return CellItem(*cell);
      return Known(*cell) ? CellText(*cell) : QString();
    }
    case kItemsRole: return CellItems(*cell);
    case Qt::BackgroundRole:
      if (difference != differences_.end()) return kDifferent;
      return {};
    case Qt::ToolTipRole:
      if (difference != differences_.end()) return difference->second;
      return QString::fromStdString(cell->path);
    default: return {};
  }
}

bool SettingTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Requiring ItemIsEditable also ensures that settingAt returned a cell and that the setting
  // applies, so the dereference below has a cell.
  if (role != Qt::EditRole || !index.isValid() || index.model() != this ||
      !(flags(index) & Qt::ItemIsEditable)) {
    return false;
  }
  const SettingCell& cell = *settingAt(index);
  const bool knownBefore = Known(cell);
  const QString textBefore = CellText(cell);
  std::optional<QString> reason;
  // Only an int selects by index. Any other value, even for a list cell, is matched as text
  // against the items.
  if (!CellItems(cell).isEmpty() && value.typeId() == QMetaType::Int) {
    if (!SetCellItem(cell, value.toInt())) reason = QStringLiteral("no such item");
  } else {
    reason = SetCellText(cell, value.toString());
  }
  if (reason) {
    if (onRejected)
      onRejected(QString::fromStdString(kv::gw::PathWords(cell.path)) + ": " + *reason);
    return false;
  }
  // Entering the same value again emits nothing and skips onEdited, but still counts as accepted.
  if (Known(cell) == knownBefore && CellText(cell) == textBefore) return true;  // no change
  emit dataChanged(index, index);
  edited(index, cell);
  if (onEdited) onEdited();
  return true;
}

Qt::ItemFlags SettingTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A setting that does not apply, such as a custom meter's on another instrument, is shown blank
  // and cannot be edited.
  if (settingAt(index) && applies(index)) flags |= Qt::ItemIsEditable;
  return flags;
}
