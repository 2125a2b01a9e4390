// A combo box that behaves the way the window's handlers expect:
// - it can show a text with no item selected;
// - typing into an editable one leaves no item selected;
// - a selection set by the program runs no change handler; a text set by the program does;
// - clearing the selection of a box that has one also empties its text; on a box with no
//   selection it changes nothing.
#pragma once
#include <QComboBox>
#include <functional>

class VclComboBox : public QComboBox {
 public:
  // editable false: a drop-down list without typing.
  explicit VclComboBox(QWidget* parent = nullptr, bool editable = true);

  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int index);  // out of range: no selection; runs no change handler
  QString Text() const { return currentText(); }
  void SetText(const QString& text);  // runs the change handler

  // The operator picked an item or typed; also SetText.
  std::function<void()> OnChange;
  // The list is about to drop down.
  std::function<void()> OnDropDown;

  void showPopup() override;

 private:
  void userEdited(const QString& text);
  bool programmatic_ = false;
};
