// The HART part of the "Commissioning" page: the last HART reply checked and in words, with the
// named fields of command 0 and of every universal command.
#pragma once
#include <QGroupBox>
#include <QTableWidget>
#include <string_view>

class HartReplyPanel : public QGroupBox {
 public:
  explicit HartReplyPanel(char decimalSeparator, QWidget* parent = nullptr);

  // Two columns: what, and what the reply says about it.
  QTableWidget* HartTable = nullptr;

  // A reply to `command`.
  void showReply(std::string_view reply, int command);

 private:
  char decimalSeparator_;
};
