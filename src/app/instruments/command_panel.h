// The command panel of the "Instruments" page: one universal command to one channel's
// instrument (after command 0, which finds its address), and the reply in named fields with
// values and units.
#pragma once
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <string>

#include "hart/reply_check.h"

struct CommandRequest {
  int channel = 0;  // 0-based
  int command = 0;  // 0 or a universal command
  std::string command9Data;
};

class CommandPanel : public QGroupBox {
 public:
  explicit CommandPanel(QWidget* parent = nullptr);

  QComboBox* InstrumentChannel = nullptr;    // "1".."8"
  QComboBox* InstrumentCommand = nullptr;    // "13  Read tag, descriptor, date"; data: the number
  QLineEdit* InstrumentVariables = nullptr;  // command 9's device variable codes
  QPushButton* InstrumentSend = nullptr;
  QTableWidget* InstrumentReply = nullptr;  // Field, Value, Unit

  // "Send" with a request that holds: the page runs it.
  std::function<void(const CommandRequest&)> onSend;
  // Why a request could not be made, for the page to show.
  std::function<void(const QString&)> onRefused;

  // The reply to the command sent, checked; nothing: no reply came (the table is emptied).
  void showReply(const kv::hart::HartReplyCheck* reply);

 private:
  void send();
};
