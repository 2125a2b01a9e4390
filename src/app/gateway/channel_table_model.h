// The eight channels of the "Gateway" page: a row per channel, a column per setting, and the
// range of MODBUS holding registers the channel publishes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "app/gateway/setting_table_model.h"

class ChannelTableModel : public SettingTableModel {
 public:
  explicit ChannelTableModel(kv::gw::GatewayConfig& config, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The column of a setting below its channel ("dataFormats.variable2"); -1 when there is none.
  int columnOf(std::string_view key) const;
  int registersColumn() const { return registersColumn_; }

 protected:
  const SettingCell* settingAt(const QModelIndex& index) const override;
  bool applies(const QModelIndex& index) const override;
  QVariant wordsAt(const QModelIndex& index, int role) const override;
  void edited(const QModelIndex& index, const SettingCell& cell) override;

 private:
  // The setting column `column` shows (the registers column shows none).
  int settingColumn(int column) const;

  std::size_t firstChannelCell_ = 0;  // the system's cells come first
  std::size_t cellsPerChannel_ = 0;
  std::vector<std::string> keys_;  // of the setting columns, in file order
  int registersColumn_ = 0;        // before the custom meter's columns
};

// "40001-40010": the holding registers of channel `channel` (0-based).
QString RegisterRange(int channel);
