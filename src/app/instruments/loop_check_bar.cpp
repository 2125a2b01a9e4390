#include "app/instruments/loop_check_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace {

QLineEdit* ToleranceEdit(const char* name, double value) {
  auto* edit = new QLineEdit(QLocale().toString(value));
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaximumWidth(60);
  return edit;
}

std::optional<double> Tolerance(const QLineEdit* edit) {
  bool ok = false;
  double value = QLocale().toDouble(edit->text().trimmed(), &ok);
  if (!ok) value = edit->text().trimmed().toDouble(&ok);
  if (!ok || value < 0) return std::nullopt;
  return value;
}

}  // namespace

LoopCheckBar::LoopCheckBar(QWidget* parent) : QWidget(parent) {
  const kv::loopcheck::Tolerances defaults;
  InstrumentsCheck = new QPushButton(QStringLiteral("Check loops"));
  InstrumentsCheck->setObjectName(QStringLiteral("InstrumentsCheck"));
  InstrumentsTolerancePv = ToleranceEdit("InstrumentsTolerancePv", defaults.pvPercentOfSpan);
  InstrumentsTolerance = ToleranceEdit("InstrumentsTolerance", defaults.otherPercent);
  InstrumentsToleranceMa = ToleranceEdit("InstrumentsToleranceMa", defaults.loopCurrentMa);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(InstrumentsCheck);
  layout->addSpacing(12);
  layout->addWidget(new QLabel(QStringLiteral("Tolerance: PV")));
  layout->addWidget(InstrumentsTolerancePv);
  layout->addWidget(new QLabel(QStringLiteral("% of span, other variables")));
  layout->addWidget(InstrumentsTolerance);
  layout->addWidget(new QLabel(QStringLiteral("%, loop current")));
  layout->addWidget(InstrumentsToleranceMa);
  layout->addWidget(new QLabel(QStringLiteral("mA")));
  layout->addStretch(1);
}

std::optional<kv::loopcheck::Tolerances> LoopCheckBar::tolerances(QString& why) const {
  const auto pv = Tolerance(InstrumentsTolerancePv);
  const auto other = Tolerance(InstrumentsTolerance);
  const auto ma = Tolerance(InstrumentsToleranceMa);
  if (!pv || !other || !ma) {
    why = QStringLiteral("Each tolerance is a number, 0 or more.");
    return std::nullopt;
  }
  return kv::loopcheck::Tolerances{*pv, *other, *ma};
}
