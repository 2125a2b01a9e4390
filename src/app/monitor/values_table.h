// The monitor's values table: a row per polled channel with its current and four variables in
// the instruments' values, the row's status in words and the age of its values. Each value's
// registers, format, published value and coefficient are in its tooltip; its tick puts it on
// the trend chart, and the swatch beside the tick shows its line there.
#pragma once
#include <QIcon>
#include <QString>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

#include "clock/clock.h"
#include "monitor/channel_readings.h"

class ValuesTable : public QTableWidget {
 public:
  static constexpr int kChannelColumn = 0;
  static constexpr int kFirstValueColumn = 1;  // the current, then variables 1-4
  static constexpr int kStatusColumn = kFirstValueColumn + kv::monitor::kValuesPerChannel;
  static constexpr int kAgeColumn = kStatusColumn + 1;

  explicit ValuesTable(char decimalSeparator, QWidget* parent = nullptr);

  // One row per channel (0-based), in this order; the ticks of channels kept stay.
  void setChannels(const std::vector<int>& channels);
  const std::vector<int>& channels() const { return channels_; }
  // A good reading's values with their tooltips; the status emptied.
  void showReading(const kv::monitor::ChannelReading& reading,
                   const kv::modbus::ChannelSettings& settings);
  void showStatus(int channel, const QString& status);
  // How old the channel's last good values are; nothing: it has none yet.
  void showAge(int channel, std::optional<kv::Millis> age);

  QTableWidgetItem* valueItem(int channel, int value) const;
  bool charted(int channel, int value) const;
  // The look of a value's line beside its tick; a null icon: none (not on the chart).
  void setLineSwatch(int channel, int value, const QIcon& swatch);
  // A value ticked or unticked for the chart.
  std::function<void(int channel, int value, bool charted)> onChartChoice;

 private:
  int rowOf(int channel) const;

  char decimalSeparator_;
  std::vector<int> channels_;
  bool filling_ = false;  // the table's own changes are no choice of the operator's
};

// "CH3 Current", "CH3 Variable_1": a value's name on the chart and in the recording.
QString ValueTitle(int channel, int value);
