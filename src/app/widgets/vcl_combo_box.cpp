#include "app/widgets/vcl_combo_box.h"

#include <QCompleter>
#include <QLineEdit>

VclComboBox::VclComboBox(QWidget* parent, bool editable) : QComboBox(parent) {
  if (editable) {
    // The window has thirty-odd of these, so their cost is its start-up's. setEditable() would
    // build the drop-down list now; setLineEdit() leaves it for the first drop-down. And
    // setLineEdit() builds a completer over the items unless the line brings one: a bare one
    // is far cheaper, and is removed below all the same.
    auto* edit = new QLineEdit(this);
    edit->setCompleter(new QCompleter(edit));
    setLineEdit(edit);
  }
  setInsertPolicy(QComboBox::NoInsert);
  if (QLineEdit* edit = lineEdit()) {
    // No inline completion: typed text stays exactly as typed.
    setCompleter(nullptr);
    // Qt selects the matching item when editing ends; here typing never selects an item.
    disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { userEdited(text); });
  }
  connect(this, &QComboBox::activated, this, [this](int) {
    if (!programmatic_ && OnChange) OnChange();
  });
}

void VclComboBox::SetItemIndex(int index) {
  if (index < 0 || index >= count()) index = -1;
  // Qt would empty the text of a box without a selection; it keeps its text here.
  if (index == -1 && currentIndex() == -1) return;
  programmatic_ = true;
  setCurrentIndex(index);
  programmatic_ = false;
}

void VclComboBox::SetText(const QString& text) {
  programmatic_ = true;
  if (isEditable()) {
    setCurrentIndex(-1);
    setEditText(text);
  } else {
    // A list without typing can only show one of its items.
    setCurrentIndex(findText(text, Qt::MatchExactly));
  }
  programmatic_ = false;
  if (OnChange) OnChange();
}

void VclComboBox::userEdited(const QString& text) {
  if (currentIndex() != -1) {
    // Dropping the selection empties the line; put the typed text and caret back.
    QLineEdit* edit = lineEdit();
    const int cursor = edit->cursorPosition();
    programmatic_ = true;
    setCurrentIndex(-1);
    edit->setText(text);
    edit->setCursorPosition(cursor);
    programmatic_ = false;
  }
  if (OnChange) OnChange();
}

void VclComboBox::showPopup() {
  if (OnDropDown) OnDropDown();
  QComboBox::showPopup();
}
