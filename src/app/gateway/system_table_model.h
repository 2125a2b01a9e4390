// The system settings of the "Gateway" page: a row per setting, its name and its value.
#pragma once
#include "app/gateway/setting_table_model.h"

class SystemTableModel : public SettingTableModel {
 public:
  static constexpr int kNameColumn = 0;
  static constexpr int kValueColumn = 1;

  explicit SystemTableModel(kv::gw::GatewayConfig& config, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // The row of a setting ("workingMode"); -1 when there is none.
  int rowOf(std::string_view key) const;

 protected:
  const SettingCell* settingAt(const QModelIndex& index) const override;
  QVariant wordsAt(const QModelIndex& index, int role) const override;

 private:
  int rows_ = 0;  // the first cells are the system's
};
