// The HART part of the "Commissioning" page: the last reply to command 0 or command 3 checked
// and in words.
#pragma once
#include <QGroupBox>
#include <QTableWidget>
#include <string_view>

class HartReplyPanel : public QGroupBox {
 public:
  explicit HartReplyPanel(char decimalSeparator, QWidget* parent = nullptr);

  // Two columns: what, and what the reply says about it.
  QTableWidget* HartTable = nullptr;

  // A reply to `command` (0 or 3).
  void showReply(std::string_view reply, int command);

 private:
  char decimalSeparator_;
};
