// The settings of a gateway's configuration as the cells of the "Gateway" page's tables: where
// each one stands, its text ("?" while unknown), and how a technician edits it: from the same
// list items as the original pages, or as typed text that must be a value of the setting.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gateway/gateway_config.h"

struct SettingCell {
  enum class Kind { Choice, Rate, Number, Switch, Coefficient, Bytes };

  std::string path;  // "channels[2].dataFormats.variable1"
  std::string key;   // below its channel or the system: "dataFormats.variable1"
  int channel = -1;  // 0-based; -1 for a system setting
  Kind kind = Kind::Number;
  std::span<const std::string_view> names;  // Choice
  std::span<const int> rates;               // Rate
  int min = 0;                              // Number
  int max = 0;
  // Into the configuration the cells were made from.
  std::variant<std::optional<int>*, std::optional<bool>*, std::optional<std::string>*> field;
};

// Every setting of `config` in file order; the cells point into `config` for as long as it lives.
std::vector<SettingCell> SettingCells(kv::gw::GatewayConfig& config);

// What an unknown setting shows: never a default.
inline const QString kUnknownText = QStringLiteral("?");

bool Known(const SettingCell& cell);
// A setting of a channel's custom meter.
bool IsCustomMeterSetting(const SettingCell& cell);
// Whether the setting means anything as `config` stands: a custom meter's settings only for a
// channel whose instrument type is the custom meter or still unknown.
bool Applies(const kv::gw::GatewayConfig& config, const SettingCell& cell);
// The value in the words of the original pages ("Open", "2)KROHEN_HIFC070", "19200", "01 03 00").
QString CellText(const SettingCell& cell);

// The items a list cell is chosen from, as the original page's list holds them; empty for a cell
// that is typed.
QStringList CellItems(const SettingCell& cell);
// The item a list cell holds; -1 when it is unknown.
int CellItem(const SettingCell& cell);
// False, and nothing changes, for an item outside the list.
bool SetCellItem(const SettingCell& cell, int item);
// Takes typed text; when it is no value of the setting, nothing changes and the reason is given
// ("1000 is not one of 0..999").
std::optional<QString> SetCellText(const SettingCell& cell, const QString& text);

// A setting's key in words: "Format Variable 1", "Parsing Variable 2 Start Address".
QString SettingWords(std::string_view key);
