// The traffic log part of the "Commissioning" page: the table and its buttons to clear it,
// copy the selected rows and save it as CSV.
#pragma once
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include "app/commissioning/traffic_model.h"
#include "link/traffic_log.h"

class TrafficPanel : public QGroupBox {
 public:
  explicit TrafficPanel(kv::TrafficLog& log, QWidget* parent = nullptr);

  QTableView* TrafficView = nullptr;
  QPushButton* ClearLogButton = nullptr;
  QPushButton* CopyLogButton = nullptr;
  QPushButton* SaveLogButton = nullptr;

  void clearLog();
  // The selected rows, oldest first, as tab-separated lines on the clipboard.
  void copySelection();
  // Asks for a path and saves there.
  void saveLog();
  // Writes the whole log as CSV; false with the reason when the file cannot be written.
  bool saveCsv(const QString& path, QString* error = nullptr) const;

  // The save dialog; an empty path cancels. Tests put their own here.
  std::function<QString()> askSavePath;
  // Tells the operator that saving failed.
  std::function<void(const QString&)> showError;

  TrafficModel* model() const { return model_; }

 private:
  void rowsComing();
  void rowsCame();

  kv::TrafficLog& log_;
  TrafficModel* model_ = nullptr;
  bool followEnd_ = true;  // the view was at its last row: keep showing the newest entry
};
