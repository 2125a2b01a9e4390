/*
 * Builds and updates the monitor's values table. setChannels lays out one row per channel with
 * checkable value cells. showReading, showStatus and showAge fill the row that rowOf finds, and
 * setLineSwatch puts the chart line's icon beside a tick. A tick the operator changes reaches the
 * caller through onChartChoice. The table's own item changes run with filling_ set, or fall
 * outside the value columns, so the itemChanged handler ignores them. Each value's tooltip is
 * rebuilt from its decoded register words and its setting.
 */
#include "app/monitor/values_table.h"

#include <QHeaderView>
#include <algorithm>

#include "app/widgets/table_copy.h"
#include "monitor/poll_record.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Four upper-case hex digits, zero-padded: 0x1a becomes "001A".
QString Hex(std::uint16_t word) {
  return QString::number(word, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

// Each channel takes kRegistersPerChannel registers and each value two of them, so value v of
// channel c starts at kFirstRegisterNumber + c * kRegistersPerChannel + 2v. For channel 0, value
// 2, that is the first number plus 4, with its successor as the pair.
QString RegisterPairText(int channel, int value, const kv::monitor::DecodedValue& decoded) {
  const int number =
      kv::modbus::kFirstRegisterNumber + channel * kv::modbus::kRegistersPerChannel + 2 * value;
  return QStringLiteral("registers %1-%2: %3 %4")
      .arg(number)
      .arg(number + 1)
      .arg(Hex(decoded.first), Hex(decoded.second));
}

QString Tooltip(int channel, int value, const kv::monitor::DecodedValue& decoded,
                const kv::modbus::ValueSetting& setting, char decimalSeparator) {
  QStringList lines = {RegisterPairText(channel, value, decoded)};
  // Without a known format the published text cannot be decoded, so only the register pair and
  // this note are shown.
  if (!setting.format) return (lines << QStringLiteral("format unknown")).join('\n');
  lines << Text(kv::modbus::DataFormatName(*setting.format));
  // A copy of the setting that keeps only the format is decoded and rendered with an empty
  // coefficient, which gives the published text for the lines below.
  const kv::modbus::ValueSetting published{setting.format, std::nullopt};
  const std::string publishedText =
      kv::monitor::DecodeValue(decoded.first, decoded.second, published, 0)
          .text({}, decimalSeparator);
  // Value 0 is the current, which has no coefficient.
  if (value == 0) {
    lines << QStringLiteral("published as measured: %1").arg(Text(publishedText));
  } else {
    const QString coefficient = Text(setting.coefficient.value_or("unknown"));
    lines << QStringLiteral(
                 "published %1, coefficient %2: the gateway multiplied the "
                 "instrument's value by it, shown divided back")
                 .arg(Text(publishedText), coefficient);
  }
  return lines.join('\n');
}

// Under ten seconds the age shows one decimal, so 4321 ms is "4.3 s". From ten seconds on it shows
// whole seconds by integer division, so 12999 ms is "12 s". No age at all shows a dash.
QString AgeText(std::optional<kv::Millis> age) {
  if (!age) return QStringLiteral("-");
  if (*age < 10000) return QStringLiteral("%1 s").arg(static_cast<double>(*age) / 1000, 0, 'f', 1);
  return QStringLiteral("%1 s").arg(*age / 1000);
}

}  // namespace

QString ValueTitle(int channel, int value) {
  return Text(kv::monitor::ChannelName(channel) + " " + kv::modbus::ValueName(value));
}

// There are kAgeColumn + 1 columns: channel, five values, status and age, which matches the eight
// header labels.
ValuesTable::ValuesTable(char decimalSeparator, QWidget* parent)
    : QTableWidget(0, kAgeColumn + 1, parent), decimalSeparator_(decimalSeparator) {
  setHorizontalHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Current (mA)"),
                             QStringLiteral("Variable 1"), QStringLiteral("Variable 2"),
                             QStringLiteral("Variable 3"), QStringLiteral("Variable 4"),
                             QStringLiteral("Status"), QStringLiteral("Age")});
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(20);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Cells may be selected and copied, values as numbers for a spreadsheet.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  CopyCellsOnCopyKey(this);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setStretchLastSection(false);
  // Only the status column stretches; the others keep the widths set below unless the operator
  // drags them.
  horizontalHeader()->setSectionResizeMode(kStatusColumn, QHeaderView::Stretch);
  setColumnWidth(kChannelColumn, 56);
  for (int c = kFirstValueColumn; c < kStatusColumn; ++c) setColumnWidth(c, 108);
  setColumnWidth(kAgeColumn, 52);
  // Only a value cell's check change is reported. value is the column minus 1, so the channel
  // column gives -1, and status and age give kValuesPerChannel and one more, and all of these are
  // rejected. Text and icon changes also emit itemChanged, so filling_ filters out the table's own
  // edits.
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    const int value = item->column() - kFirstValueColumn;
    if (filling_ || value < 0 || value >= kv::monitor::kValuesPerChannel) return;
    const int channel = channels_.at(static_cast<std::size_t>(item->row()));
    if (onChartChoice) onChartChoice(channel, value, item->checkState() == Qt::Checked);
  });
}

void ValuesTable::setChannels(const std::vector<int>& channels) {
  // Ticks are read from the current rows before they are replaced. A channel already shown keeps
  // its ticks, and a new one starts with only its current ticked (v == 0).
  std::vector<std::array<bool, kv::monitor::kValuesPerChannel>> ticks;
  for (int channel : channels) {
    std::array<bool, kv::monitor::kValuesPerChannel> row{};
    for (int v = 0; v < kv::monitor::kValuesPerChannel; ++v)
      row[static_cast<std::size_t>(v)] = rowOf(channel) >= 0 ? charted(channel, v) : v == 0;
    ticks.push_back(row);
  }
  // Replacing items emits itemChanged for their check states; filling_ keeps these from reaching
  // onChartChoice as if the operator had chosen them.
  filling_ = true;
  channels_ = channels;
  setRowCount(static_cast<int>(channels.size()));
  for (int row = 0; row < rowCount(); ++row) {
    const int channel = channels_[static_cast<std::size_t>(row)];
    setItem(row, kChannelColumn, new QTableWidgetItem(Text(kv::monitor::ChannelName(channel))));
    for (int v = 0; v < kv::monitor::kValuesPerChannel; ++v) {
      auto* item = new QTableWidgetItem(QStringLiteral("-"));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(ticks[static_cast<std::size_t>(row)][static_cast<std::size_t>(v)]
                              ? Qt::Checked
                              : Qt::Unchecked);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      item->setToolTip(QStringLiteral("ticked: on the trend chart"));
      setItem(row, kFirstValueColumn + v, item);
    }
    // An empty item is placed in advance so that showStatus and showReading can set its text
    // directly.
    setItem(row, kStatusColumn, new QTableWidgetItem());
    setItem(row, kAgeColumn, new QTableWidgetItem(QStringLiteral("-")));
  }
  filling_ = false;
}

void ValuesTable::showReading(const kv::monitor::ChannelReading& reading,
                              const kv::modbus::ChannelSettings& settings) {
  // A reading for a channel without a row is dropped.
  const int row = rowOf(reading.channel);
  if (row < 0) return;
  filling_ = true;
  for (int v = 0; v < kv::monitor::kValuesPerChannel; ++v) {
    const auto index = static_cast<std::size_t>(v);
    const kv::modbus::ValueSetting& setting = settings[index];
    const kv::monitor::DecodedValue& decoded = reading.values[index];
    QTableWidgetItem* cell = item(row, kFirstValueColumn + v);
    // The cell shows the value with the channel's coefficient, or with an empty one when it is
    // unknown.
    cell->setText(Text(decoded.text(setting.coefficient.value_or(""), decimalSeparator_)));
    cell->setToolTip(Tooltip(reading.channel, v, decoded, setting, decimalSeparator_));
  }
  // A good reading clears any earlier error status of the row.
  item(row, kStatusColumn)->setText(QString());
  filling_ = false;
}

void ValuesTable::showStatus(int channel, const QString& status) {
  const int row = rowOf(channel);
  if (row < 0) return;
  // There is no filling_ here, because the handler already rejects the status column.
  item(row, kStatusColumn)->setText(status);
  item(row, kStatusColumn)->setToolTip(status);
}

void ValuesTable::showAge(int channel, std::optional<kv::Millis> age) {
  const int row = rowOf(channel);
  if (row >= 0) item(row, kAgeColumn)->setText(AgeText(age));
}

// Null when the channel has no row. value must be 0 to kValuesPerChannel - 1 to land on a value
// cell.
QTableWidgetItem* ValuesTable::valueItem(int channel, int value) const {
  const int row = rowOf(channel);
  return row < 0 ? nullptr : item(row, kFirstValueColumn + value);
}

void ValuesTable::setLineSwatch(int channel, int value, const QIcon& swatch) {
  QTableWidgetItem* cell = valueItem(channel, value);
  if (!cell) return;
  // setIcon emits itemChanged; without filling_ the handler would report the cell's unchanged tick
  // as a fresh choice.
  filling_ = true;
  cell->setIcon(swatch);
  filling_ = false;
}

// False for a channel with no row, as well as for an unticked value.
bool ValuesTable::charted(int channel, int value) const {
  const QTableWidgetItem* cell = valueItem(channel, value);
  return cell && cell->checkState() == Qt::Checked;
}

// Linear search; with duplicate channels the first row wins, and -1 means absent.
int ValuesTable::rowOf(int channel) const {
  const auto found = std::find(channels_.begin(), channels_.end(), channel);
  return found == channels_.end() ? -1 : static_cast<int>(found - channels_.begin());
}
