// The confirmation before a configuration is written into the gateway: which link, what will
// change, and a separate tick box, off by default, for the RS485 settings that cut a serial link.
#pragma once
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <optional>

#include "gateway/config_frames.h"

struct ApplyQuestion {
  QString link;            // the window's link in words
  bool compared = false;   // the changes are against a reading of the gateway
  QStringList changes;     // the settings that will change, one line each
  int frames = 0;          // settings frames to write, the RS485 one aside
  QStringList notWritten;  // frames the configuration cannot fill
  // "19200 baud, parity Odd"; none when the configuration does not know both.
  std::optional<QString> rs485;
  std::optional<QString> rs485Now;  // the same from the last reading
  bool serial = true;               // the link is the serial port, which an RS485 change cuts
};

// Nothing: leave the gateway alone. Otherwise whether the RS485 settings go too.
using ApplyAnswer = std::optional<kv::gw::Rs485>;

class ApplyDialog : public QDialog {
 public:
  explicit ApplyDialog(const ApplyQuestion& question, QWidget* parent = nullptr);

  QLabel* LinkLine = nullptr;
  QListWidget* Changes = nullptr;
  QCheckBox* Rs485Box = nullptr;  // objectName GatewayApplyRs485
  QLabel* Rs485Explanation = nullptr;

  kv::gw::Rs485 rs485() const;

  // Shows the dialog modally.
  static ApplyAnswer Ask(const ApplyQuestion& question, QWidget* parent);
};
