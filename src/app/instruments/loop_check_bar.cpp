/*
 * Builds the loop check bar: the "Check loops" button beside three tolerance fields (PV in % of
 * span, other variables in %, loop current in mA), each filled from a default-constructed
 * kv::loopcheck::Tolerances in the machine's locale. tolerances() reads the three fields back
 * before a check and refuses the whole set at the first field whose number is not usable, giving
 * the operator a reason.
 */
#include "app/instruments/loop_check_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <iterator>

#include "loopcheck/tolerance_rule.h"

namespace {

QLineEdit* ToleranceEdit(const char* name, double value) {
  // The value is written in the machine's locale, so on a locale with a decimal comma, 0.5 shows
  // as "0,5".
  auto* edit = new QLineEdit(QLocale().toString(value));
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaximumWidth(60);
  return edit;
}

// The field's number, in the machine's locale or with a point; empty when it is not usable.
std::optional<double> Tolerance(const QLineEdit* edit) {
  bool ok = false;
  double value = QLocale().toDouble(edit->text().trimmed(), &ok);
  // When the locale reading fails, the field is read again with a point, so "0.5" is still
  // accepted on a decimal-comma machine.
  if (!ok) value = edit->text().trimmed().toDouble(&ok);
  if (!ok || !kv::loopcheck::UsableTolerance(value)) return std::nullopt;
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
  const struct {
    const QLineEdit* edit;
    const char* what;
  } fields[] = {{InstrumentsTolerancePv, "PV's tolerance (% of span)"},
                {InstrumentsTolerance, "The other variables' tolerance (%)"},
                {InstrumentsToleranceMa, "The loop current's tolerance (mA)"}};
  // The slots follow the order of `fields`, which is the order the Tolerances is built in at the
  // return.
  std::optional<double> values[3];
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    values[i] = Tolerance(fields[i].edit);
    if (values[i]) continue;
    // Only the first failing field is reported; `why` is left untouched when all three are usable,
    // and the quoted text is the field's untrimmed contents.
    why = QStringLiteral("%1 is a finite number, 0 or more, not \"%2\".")
              .arg(QString::fromLatin1(fields[i].what), fields[i].edit->text());
    return std::nullopt;
  }
  return kv::loopcheck::Tolerances{*values[0], *values[1], *values[2]};
}
