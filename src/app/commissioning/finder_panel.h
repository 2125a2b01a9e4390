// "Find gateway" on the "Commissioning" page: the ports to search (none typed: every serial port
// of this machine), the button, Cancel, the try under way and the outcome in one line.
#pragma once
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

class FinderPanel : public QGroupBox {
 public:
  explicit FinderPanel(QWidget* parent = nullptr);

  QLineEdit* FindPorts = nullptr;  // "COM4 COM5" or "/dev/ttyUSB0, /dev/ttyUSB1"
  QPushButton* FindGateway = nullptr;
  QPushButton* FindCancel = nullptr;
  QLabel* FindProgress = nullptr;  // "COM4 at 19200 odd, 12 of 21"
  QLabel* FindOutcome = nullptr;   // red when nothing was found

  // The ports typed, in order; empty when none.
  std::vector<std::string> ports() const;
  void setRunning(bool running);
  void showOutcome(const QString& words, bool found);
};
