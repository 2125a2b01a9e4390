// The MODBUS part of the "Commissioning" page: the verdict on the last reply to the MODBUS
// test, its exception in words, and the registers read with their values.
#pragma once
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>
#include <functional>
#include <optional>

#include "modbus/register_values.h"
#include "modbus/reply_check.h"

class ModbusReplyPanel : public QGroupBox {
 public:
  // The formats and coefficients that the channel page shows at the moment.
  using SettingsSource = std::function<kv::modbus::ChannelSettings()>;

  ModbusReplyPanel(SettingsSource settings, char decimalSeparator, QWidget* parent = nullptr);

  QLabel* ModbusSummary = nullptr;
  QTableWidget* RegisterTable = nullptr;

  // A reply to `request`.
  void showReply(const kv::modbus::ReadRequest& request, std::string_view reply);
  // A reply while no MODBUS request has been seen on a logged link.
  void showReplyWithoutRequest();
  // Fills the register table again from the channel page's fields as they are now.
  void refreshValues();

 private:
  void fillTable();

  SettingsSource settings_;
  char decimalSeparator_;
  std::optional<kv::modbus::ReadReplyCheck> check_;
};
