#include "app/widgets/table_copy.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codec/clipboard_text.h"

namespace {

// Takes the copy key when it comes to the view. A filter rather than a QShortcut, so that no
// other shortcut on the same key can take it from the view, and the key never goes on to the
// view's own copy.
class CopyKey : public QObject {
 public:
  CopyKey(QAbstractItemView* view, std::function<void()> copy)
      : QObject(view), copy_(std::move(copy)) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool shortcutOverride = event->type() == QEvent::ShortcutOverride;
    if (!shortcutOverride && event->type() != QEvent::KeyPress)
      return QObject::eventFilter(watched, event);
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) return false;
    event->accept();  // an override accepted: the key comes to the view as a key press
    if (!shortcutOverride) copy_();
    return true;
  }

 private:
  std::function<void()> copy_;
};

}  // namespace

QString SelectedCellsText(const QAbstractItemView& view) {
  const QModelIndexList selected =
      view.selectionModel() ? view.selectionModel()->selectedIndexes() : QModelIndexList();
  // Rows and columns in order, each numbered by its place in the rectangle.
  std::map<int, std::size_t> rows, columns;
  for (const QModelIndex& index : selected) {
    rows.emplace(index.row(), 0);
    columns.emplace(index.column(), 0);
  }
  std::size_t place = 0;
  for (auto& [row, at] : rows) at = place++;
  place = 0;
  for (auto& [column, at] : columns) at = place++;
  std::vector<std::vector<std::string>> cells(rows.size(),
                                              std::vector<std::string>(columns.size()));
  for (const QModelIndex& index : selected) {
    cells[rows.at(index.row())][columns.at(index.column())] =
        index.data(Qt::DisplayRole).toString().toStdString();
  }
  return QString::fromStdString(kv::ClipboardTableText(cells));
}

void CopySelectedCells(const QAbstractItemView& view) {
  const QString text = SelectedCellsText(view);
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void SetCopyKey(QAbstractItemView* view, std::function<void()> copy) {
  new CopyKey(view, std::move(copy));
}

void CopyCellsOnCopyKey(QAbstractItemView* view) {
  SetCopyKey(view, [view] { CopySelectedCells(*view); });
}
