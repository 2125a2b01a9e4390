// What the "Gateway" page's two tables share: cells that show a configuration's settings ("?"
// while unknown), highlighted where a comparison found them different, and edited in place with
// the original pages' list items or as text that must be a value of the setting.
#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/gateway/setting_cells.h"
#include "gateway/gateway_config.h"

class SettingTableModel : public QAbstractTableModel {
 public:
  // The items a cell's editor offers (QStringList); empty for a cell that is typed.
  static constexpr int kItemsRole = Qt::UserRole + 1;
  // The background of a cell whose setting differs.
  static const QColor kDifferent;

  // The model shows `config` and edits it in place; `config` must outlive it.
  explicit SettingTableModel(kv::gw::GatewayConfig& config, QObject* parent = nullptr);

  // `config` was given another value as a whole.
  void reload();
  // The settings that differ, by path, each with its words for the tool tip. Empty: none.
  void setDifferences(std::map<std::string, QString> differences);
  bool highlighted(const QModelIndex& index) const;
  // The setting a cell shows; empty for a cell of words.
  std::string pathAt(const QModelIndex& index) const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // A technician changed a setting.
  std::function<void()> onEdited;
  // An edit was refused: "channels[2].bufferClearTime: 1000 is not one of 0..999".
  std::function<void(const QString& reason)> onRejected;

 protected:
  // The setting a cell shows, or nothing for a cell of words.
  virtual const SettingCell* settingAt(const QModelIndex& index) const = 0;
  // Whether the setting applies as things stand (a custom meter's, only for a custom meter).
  virtual bool applies(const QModelIndex&) const { return true; }
  // What a cell of words shows.
  virtual QVariant wordsAt(const QModelIndex& index, int role) const = 0;
  // After an edit: the model tells the view of whatever else it changed.
  virtual void edited(const QModelIndex&, const SettingCell&) {}

  kv::gw::GatewayConfig& config_;
  std::vector<SettingCell> cells_;  // every setting of config_, in file order

 private:
  std::map<std::string, QString> differences_;
};
