// The "Loop current" tab of the "Instruments" page: the points to force and the tolerance, then
// per channel and point what was forced, what the instrument says it drives, what the gateway
// publishes, what the control system shows (typed in by the technician when asked), the
// difference and the verdict; and per channel whether its loop was given back.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "loopcheck/current_test_job.h"

class CurrentTestPanel : public QWidget {
 public:
  enum Column {
    kChannel,
    kForced,
    kInstrument,
    kGateway,
    kControlSystem,
    kDifference,
    kVerdict,
    kColumnCount
  };

  explicit CurrentTestPanel(QWidget* parent = nullptr);

  QLineEdit* CurrentPoints = nullptr;     // "4, 12, 20"
  QLineEdit* CurrentTolerance = nullptr;  // mA
  QCheckBox* CurrentAsk = nullptr;        // wait at each point for the control system's reading
  QPushButton* CurrentTest = nullptr;     // "Test loop current"
  QPushButton* CurrentNext = nullptr;     // the readings typed: go on to the next point
  QTableWidget* CurrentTable = nullptr;

  std::function<void()> onTest;

  // The points and tolerance typed, or why they cannot be tested.
  std::optional<std::pair<std::vector<double>, double>> setup(QString& why) const;

  // A point is forced on every channel given: its rows take the control system's readings.
  void ask(const kv::loopcheck::AskAt& at);
  void showResult(const kv::loopcheck::CurrentTestResult& result);
  void clear();
  // The job waits for the readings of the point asked.
  bool asking() const { return entry_ != nullptr; }

 private:
  void next();
  int rowOf(int channel, double milliamperes) const;

  std::shared_ptr<kv::loopcheck::ControlSystemEntry> entry_;
  std::vector<int> askedChannels_;
  double askedAt_ = 0;
};
