// The "Commissioning" page: the traffic log, and the last MODBUS-test and HART replies checked
// and decoded (a typed HART frame's reply as the reply to the command it carried). It learns of
// requests and replies from the log alone, so the window's handlers need not know it exists.
#pragma once
#include <QLabel>
#include <QWidget>
#include <optional>

#include "app/commissioning/finder_panel.h"
#include "app/commissioning/hart_reply_panel.h"
#include "app/commissioning/modbus_reply_panel.h"
#include "app/commissioning/traffic_panel.h"
#include "link/traffic_log.h"
#include "modbus/reply_check.h"

class CommissioningPage : public QWidget, private kv::TrafficLog::Listener {
 public:
  CommissioningPage(kv::TrafficLog& log, ModbusReplyPanel::SettingsSource channelSettings,
                    char decimalSeparator, QWidget* parent = nullptr);
  ~CommissioningPage() override;

  TrafficPanel* Traffic = nullptr;
  ModbusReplyPanel* ModbusReply = nullptr;
  HartReplyPanel* HartReply = nullptr;
  FinderPanel* Finder = nullptr;  // "Find gateway"
  QLabel* About = nullptr;        // the program and its version, for a report or a support call

 protected:
  // The channel page may have changed formats or coefficients meanwhile.
  void showEvent(QShowEvent* event) override;

 private:
  void appended(const kv::TrafficEntry& entry) override;

  kv::TrafficLog& log_;
  std::optional<kv::modbus::ReadRequest> modbusRequest_;  // the last one sent
  std::optional<std::uint8_t> hartCommand_;  // of the last frame sent, when it was a HART request
};
