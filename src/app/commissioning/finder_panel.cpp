/*
 * Builds the "Find gateway" box: a port field, start and cancel buttons, a progress line and a
 * wrapping, selectable outcome line. The buttons' enabled states are set only through setRunning,
 * starting idle, and ports() splits the typed field into separate port names.
 */
#include "app/commissioning/finder_panel.h"

#include <QGridLayout>
#include <QRegularExpression>

#include "app/widgets/outcome_colours.h"

FinderPanel::FinderPanel(QWidget* parent) : QGroupBox(QStringLiteral("Find gateway"), parent) {
  setObjectName(QStringLiteral("FinderPanel"));
  FindPorts = new QLineEdit;
  FindPorts->setObjectName(QStringLiteral("FindPorts"));
  FindPorts->setPlaceholderText(QStringLiteral("every serial port of this machine"));
  FindGateway = new QPushButton(QStringLiteral("Find gateway"));
  FindGateway->setObjectName(QStringLiteral("FindGateway"));
  FindCancel = new QPushButton(QStringLiteral("Cancel"));
  FindCancel->setObjectName(QStringLiteral("FindCancel"));
  FindProgress = new QLabel;
  FindProgress->setObjectName(QStringLiteral("FindProgress"));
  FindOutcome = new QLabel;
  FindOutcome->setObjectName(QStringLiteral("FindOutcome"));
  FindOutcome->setWordWrap(true);
  // Keeps room for two wrapped lines of outcome, plus a small margin, even while it is empty.
  FindOutcome->setMinimumHeight(2 * FindOutcome->fontMetrics().lineSpacing() + 4);
  FindOutcome->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Ports:")), 0, 0);
  layout->addWidget(FindPorts, 0, 1);
  layout->addWidget(FindGateway, 0, 2);
  layout->addWidget(FindCancel, 0, 3);
  layout->addWidget(FindProgress, 1, 0, 1, 4);
  layout->addWidget(FindOutcome, 2, 0, 1, 4);
  layout->setColumnStretch(1, 1);
  setRunning(false);
}

std::vector<std::string> FinderPanel::ports() const {
  std::vector<std::string> ports;
  // Runs of commas, semicolons and whitespace separate names and empty pieces are dropped, so "
  // COM1,, COM3;" gives COM1 and COM3, and an empty field gives no names.
  static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
  for (const QString& port : FindPorts->text().split(separators, Qt::SkipEmptyParts))
    ports.push_back(port.toStdString());
  return ports;
}

void FinderPanel::setRunning(bool running) {
  FindGateway->setEnabled(!running);
  FindCancel->setEnabled(running);
  // Progress is cleared once a search stops running; the last outcome stays shown.
  if (!running) FindProgress->clear();
}

void FinderPanel::showOutcome(const QString& words, bool found) {
  SetTextColour(FindOutcome, found ? kGoodColour : kBadColour);
  FindOutcome->setText(words);
}
