// What the gateway-command tests of the window share: operator gestures and a picture of the
// window's controls to see what a handler changed.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <map>

#include "app/form.h"

namespace kv::test {

// The operator picks an entry of a list (index -1 for none) or types into an editable one.
inline void Choose(VclComboBox* box, int index) {
  box->SetItemIndex(index);
  ASSERT_TRUE(box->OnChange) << box->objectName().toStdString() << " has no change handler";
  box->OnChange();
}

// The operator types `text` into a widget, one key at a time (backspace as '\b').
inline void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    const int key = c == QChar('\b') ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

inline void DoubleClick(QWidget* widget) {
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &twice);
}

// The state of every named control of the window, by name: selection and text of lists, text of
// edits, labels and the receive display, visibility of groups.
inline std::map<QString, QString> ControlStates(const TForm1& form) {
  std::map<QString, QString> states;
  const auto named = [](const QObject* o) {
    return !o->objectName().isEmpty() && !o->objectName().startsWith("qt_");
  };
  for (const VclComboBox* box : form.findChildren<VclComboBox*>())
    if (named(box))
      states[box->objectName()] = QString("%1|%2").arg(box->ItemIndex()).arg(box->Text());
  for (const QLineEdit* edit : form.findChildren<QLineEdit*>())
    if (named(edit) && !qobject_cast<QComboBox*>(edit->parent()))
      states[edit->objectName()] = edit->text();
  for (const QLabel* label : form.findChildren<QLabel*>())
    if (named(label)) states[label->objectName()] = label->text();
  for (const QGroupBox* group : form.findChildren<QGroupBox*>())
    if (named(group)) states[group->objectName()] = group->isHidden() ? "hidden" : "shown";
  for (const QPlainTextEdit* memo : form.findChildren<QPlainTextEdit*>())
    if (named(memo)) states[memo->objectName()] = memo->toPlainText();
  for (const QPushButton* button : form.findChildren<QPushButton*>())
    if (named(button)) states[button->objectName()] = button->text();
  return states;
}

// The names whose state differs between two pictures of the window.
inline QStringList ChangedControls(const std::map<QString, QString>& before,
                                   const std::map<QString, QString>& after) {
  QStringList changed;
  for (const auto& [name, state] : after) {
    const auto was = before.find(name);
    if (was == before.end() || was->second != state) changed.push_back(name);
  }
  changed.sort();
  return changed;
}

}  // namespace kv::test
