// What a window's named controls show and whether they are enabled or hidden, taken once and
// put back later without running any handler, so that one window can serve input after input
// and each input starts from the same controls. Qt's own inner widgets ("qt_...") are left to Qt.
#pragma once
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <vector>

namespace kv::fuzz {

class ControlSnapshot {
 public:
  explicit ControlSnapshot(QWidget& root);
  void restore() const;

 private:
  struct State {
    QPointer<QWidget> widget;
    bool disabled = false;  // set disabled itself, not through its parent
    bool hidden = false;
    QString text;    // line, label, button, memo, or the combo's edit text
    int index = -1;  // combo and tab selection, table rows
    bool checked = false;
  };
  std::vector<State> states_;
};

}  // namespace kv::fuzz
