/*
 * Presents the channel settings as a flat table: one row per channel, one column per setting of a
 * channel, plus one read-only column with the channel's holding register range. The constructor
 * finds where the channel cells start in the inherited cells_ list, takes every channel to have
 * the same count of cells in the same order, and uses channel 0's keys as the column keys.
 * settingColumn and columnOf translate between view columns and key positions around the registers
 * column. Editing the instrument type also clears a custom meter's settings.
 */
#include "app/gateway/channel_table_model.h"

#include <algorithm>

#include "gateway/config_layout.h"
#include "gateway/setting_lists.h"
#include "modbus/register_values.h"

namespace {

// A single word longer than this still stays whole on a line of its own.
constexpr int kHeaderLine = 13;  // characters a header line holds before it breaks

// The words broken into lines of about kHeaderLine characters, so that a column is no wider than
// its values need.
QString Wrapped(const QString& words) {
  QStringList lines;
  for (const QString& word : words.split(QLatin1Char(' '))) {
    // A word joins the last line only if the line, a space and the word fit; "Instrument Tag
    // Number" gives "Instrument" (14 with "Tag" is too long), then "Tag Number" (3+1+6=10).
    if (!lines.isEmpty() && lines.back().size() + 1 + word.size() <= kHeaderLine)
      lines.back() += QLatin1Char(' ') + word;
    else
      lines << word;
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString RegisterRange(int channel) {
  // With the first register and count of the header's example (40001, 10), channel 1 gives
  // 40011-40020.
  const int first = kv::modbus::kFirstRegisterNumber + channel * kv::modbus::kRegistersPerChannel;
  return QStringLiteral("%1-%2").arg(first).arg(first + kv::modbus::kRegistersPerChannel - 1);
}

ChannelTableModel::ChannelTableModel(kv::gw::GatewayConfig& config, QObject* parent)
    : SettingTableModel(config, parent) {
  // Channel cells are found by the path prefix of channel 0; if none matches, firstChannelCell_
  // ends at cells_.size() and there are no setting columns.
  const std::string firstChannel = kv::gw::ChannelPath(0) + ".";
  while (firstChannelCell_ < cells_.size() &&
         !cells_[firstChannelCell_].path.starts_with(firstChannel))
    ++firstChannelCell_;
  // Integer division: cells left over after an even split among the channels are never shown.
  cellsPerChannel_ = (cells_.size() - firstChannelCell_) / kv::gw::kChannelCount;
  registersColumn_ = -1;
  for (std::size_t k = 0; k < cellsPerChannel_; ++k) {
    const SettingCell& cell = cells_[firstChannelCell_ + k];
    // The registers column goes just before the first custom meter setting; only the first match
    // counts.
    if (registersColumn_ < 0 && IsCustomMeterSetting(cell)) registersColumn_ = static_cast<int>(k);
    keys_.push_back(cell.key);
  }
  // With no custom meter setting the registers column comes last.
  if (registersColumn_ < 0) registersColumn_ = static_cast<int>(keys_.size());
}

int ChannelTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kv::gw::kChannelCount;
}

int ChannelTableModel::columnCount(const QModelIndex& parent) const {
  // One more than the keys: the registers column.
  return parent.isValid() ? 0 : static_cast<int>(keys_.size()) + 1;
}

int ChannelTableModel::settingColumn(int column) const {
  if (column == registersColumn_) return -1;
  // With registersColumn_ 3, columns 0-2 are keys 0-2, column 3 is -1 and column 4 is key 3.
  return column < registersColumn_ ? column : column - 1;
}

int ChannelTableModel::columnOf(std::string_view key) const {
  const auto found = std::find(keys_.begin(), keys_.end(), key);
  if (found == keys_.end()) return -1;
  const int k = static_cast<int>(found - keys_.begin());
  // The inverse of settingColumn: keys at or after the registers column move one to the right.
  return k < registersColumn_ ? k : k + 1;
}

QVariant ChannelTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return QString::number(section + 1);
  const int k = settingColumn(section);
  // Checked before the range test, since settingColumn gives -1 for this column.
  if (section == registersColumn_) return QStringLiteral("Registers");
  if (k < 0 || k >= static_cast<int>(keys_.size())) return {};
  return Wrapped(SettingWords(keys_[static_cast<std::size_t>(k)]));
}

const SettingCell* ChannelTableModel::settingAt(const QModelIndex& index) const {
  const int k = settingColumn(index.column());
  if (k < 0 || k >= static_cast<int>(keys_.size()) || index.row() < 0 ||
      index.row() >= kv::gw::kChannelCount)
    return nullptr;
  // Relies on channel n's cells lying at firstChannelCell_ + n * cellsPerChannel_, in the same
  // order as channel 0's.
  return &cells_[firstChannelCell_ + static_cast<std::size_t>(index.row()) * cellsPerChannel_ +
                 static_cast<std::size_t>(k)];
}

bool ChannelTableModel::applies(const QModelIndex& index) const {
  const SettingCell* cell = settingAt(index);
  // A cell with no setting behind it, such as the registers column, always counts as applying.
  return !cell || Applies(config_, *cell);
}

QVariant ChannelTableModel::wordsAt(const QModelIndex& index, int role) const {
  // Setting columns get nothing here; only the registers column has words of its own.
  if (index.column() != registersColumn_) return {};
  if (role == Qt::DisplayRole) return RegisterRange(index.row());
  if (role == Qt::ToolTipRole)
    return QStringLiteral("current, then variables 1 to 4, two registers each");
  return {};
}

void ChannelTableModel::edited(const QModelIndex& index, const SettingCell& cell) {
  if (cell.key != kv::gw::key::kInstrumentType) return;
  // A custom meter's settings mean nothing for another instrument: they are dropped, as a reading
  // of that channel would leave them unknown. Either way the row's custom columns change.
  kv::gw::ChannelConfig& channel = config_.channels[static_cast<std::size_t>(index.row())];
  // Switching to the custom meter keeps whatever custom settings the channel already holds.
  if (channel.instrumentType != kv::gw::kCustomMeter) channel.customMeter = {};
  // The whole row is signalled, since the custom columns' values and whether they apply may both
  // change.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
}
