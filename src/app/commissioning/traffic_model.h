// The traffic log as a table model. It follows the log's changes as they happen, announcing
// each appended or dropped row, so a view never rebuilds itself per entry.
#pragma once
#include <QAbstractTableModel>

#include "link/traffic_log.h"

class TrafficModel : public QAbstractTableModel, private kv::TrafficLog::Listener {
 public:
  explicit TrafficModel(kv::TrafficLog& log, QObject* parent = nullptr);
  ~TrafficModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  const kv::TrafficEntry& entry(int row) const;

  // A cell shows at most this many bytes; the tooltip, a copy and the CSV hold them all.
  static constexpr std::size_t kCellBytes = 256;

 private:
  void aboutToAppend(std::size_t row) override;
  void appended(const kv::TrafficEntry& entry) override;
  void aboutToDropOldest() override;
  void droppedOldest() override;
  void aboutToClear() override;
  void cleared() override;

  kv::TrafficLog& log_;
};
