/*
 * Shows the leading run of inherited setting cells whose path starts with the system key and a dot
 * as a two-column table of name and value. The constructor counts that run once into rows_, and
 * every row lookup is bounded by it. settingAt yields a cell only in the value column.
 */
#include "app/gateway/system_table_model.h"

#include "gateway/config_layout.h"

SystemTableModel::SystemTableModel(kv::gw::GatewayConfig& config, QObject* parent)
    : SettingTableModel(config, parent) {
  const std::string prefix = std::string(kv::gw::key::kSystem) + ".";
  while (rows_ < static_cast<int>(cells_.size()) && cells_[rows_].path.starts_with(prefix)) ++rows_;
}

int SystemTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int SystemTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant SystemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == kNameColumn ? QStringLiteral("System setting") : QStringLiteral("Value");
}

int SystemTableModel::rowOf(std::string_view key) const {
  for (int row = 0; row < rows_; ++row) {
    if (cells_[row].key == key) return row;
  }
  return -1;
}

const SettingCell* SystemTableModel::settingAt(const QModelIndex& index) const {
  if (index.column() != kValueColumn || index.row() < 0 || index.row() >= rows_) return nullptr;
  return &cells_[static_cast<std::size_t>(index.row())];
}

QVariant SystemTableModel::wordsAt(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rows_) return {};
  return SettingWords(cells_[static_cast<std::size_t>(index.row())].key);
}
