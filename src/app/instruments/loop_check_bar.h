// The loop check's controls on the "Instruments" page: "Check loops" and the three tolerances,
// typed in the user's decimal notation or with a point.
#pragma once
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "loopcheck/loop_compare.h"

class LoopCheckBar : public QWidget {
 public:
  explicit LoopCheckBar(QWidget* parent = nullptr);

  QPushButton* InstrumentsCheck = nullptr;      // "Check loops"
  QLineEdit* InstrumentsTolerancePv = nullptr;  // % of the PV's span
  QLineEdit* InstrumentsTolerance = nullptr;    // % of the larger magnitude, other variables
  QLineEdit* InstrumentsToleranceMa = nullptr;  // mA, the loop current

  // The tolerances typed; none, with `why` set, when one is no number or below 0.
  std::optional<kv::loopcheck::Tolerances> tolerances(QString& why) const;
};
