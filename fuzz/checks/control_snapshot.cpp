/*
 * Records the enabled, hidden, text, selection and checked state of a widget tree's named
 * controls, and later puts it back. The constructor walks every descendant of root once and keeps
 * one State per named widget. restore walks that list and matches each widget through the same
 * chain of casts, so a widget takes at most one branch.
 */
#include "checks/control_snapshot.h"

#include <QSignalBlocker>

namespace kv::fuzz {

namespace {

// Unnamed widgets are skipped along with those named "qt_...".
bool IsQtInner(const QWidget* widget) {
  return widget->objectName().isEmpty() || widget->objectName().startsWith(QStringLiteral("qt_"));
}

}  // namespace

ControlSnapshot::ControlSnapshot(QWidget& root) {
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (IsQtInner(widget)) continue;
    State s;
    s.widget = widget;
    // WA_ForceDisabled is set only when the widget itself was disabled, so restore disables only
    // what was disabled itself, not a child disabled through its parent.
    s.disabled = widget->testAttribute(Qt::WA_ForceDisabled);
    s.hidden = widget->isHidden();
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      s.text = line->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      s.index = combo->currentIndex();
      s.text = combo->currentText();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      s.text = button->text();
      s.checked = button->isChecked();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      s.text = label->text();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
      s.text = memo->toPlainText();
    } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
      // For a table only the row count is kept, stored in index.
      s.index = table->rowCount();
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      s.index = tabs->currentIndex();
    }
    states_.push_back(s);
  }
}

void ControlSnapshot::restore() const {
  for (const State& s : states_) {
    QWidget* widget = s.widget.data();
    // A widget destroyed since the snapshot leaves a null QPointer and is skipped.
    if (!widget) continue;
    const QSignalBlocker quiet(widget);  // no handler may run while the controls are put back
    widget->setEnabled(!s.disabled);
    if (widget->isHidden() != s.hidden) widget->setHidden(s.hidden);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
      if (line->text() != s.text) line->setText(s.text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // setEditText changes the combo's line edit, which emits its own signals, so that edit is
      // blocked as well.
      const QSignalBlocker quietEdit(combo->lineEdit());
      combo->setCurrentIndex(s.index);
      if (combo->isEditable()) combo->setEditText(s.text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (button->text() != s.text) button->setText(s.text);
      button->setChecked(s.checked);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->text() != s.text) label->setText(s.text);  // a picture's label keeps its picture
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
      if (memo->toPlainText() != s.text) memo->setPlainText(s.text);
    } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
      // Spans are cleared and the row count set back; the cells of the rows that remain are not
      // restored.
      table->clearSpans();
      table->setRowCount(s.index);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      tabs->setCurrentIndex(s.index);
    }
  }
}

}  // namespace kv::fuzz
