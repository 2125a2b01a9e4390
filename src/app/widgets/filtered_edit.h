// A one-line edit whose typed characters pass a key filter first.
#pragma once
#include <QLineEdit>
#include <functional>

class FilteredEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // Called for each typed character; set it to QChar() to discard it.
  std::function<void(QChar& key)> OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
