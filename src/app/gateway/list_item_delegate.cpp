/*
 * Gives each cell an editor from the items the model returns under kItemsRole: a combo box of
 * those items when there are any, the default editor otherwise. The combo works in indices:
 * setEditorData selects the cell's EditRole value and setModelData writes the chosen index back,
 * so the model holds a position in the list, not its text.
 */
#include "app/gateway/list_item_delegate.h"

#include <QComboBox>

#include "app/gateway/setting_table_model.h"

namespace {

QStringList ItemsOf(const QModelIndex& index) {
  return index.data(SettingTableModel::kItemsRole).toStringList();
}

}  // namespace

QWidget* ListItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const QStringList items = ItemsOf(index);
  // No items means a typed setting.
  if (items.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
  auto* list = new QComboBox(parent);
  list->setObjectName(QStringLiteral("GatewayCellList"));
  list->addItems(items);
  list->setMaxVisibleItems(16);
  // One pick is the whole edit: it takes effect at once, as on the original pages.
  connect(list, &QComboBox::activated, this, [this, list] {
    // createEditor is const while commitData and closeEditor are signals, hence the casts.
    emit const_cast<ListItemDelegate*>(this)->commitData(list);
    emit const_cast<ListItemDelegate*>(this)->closeEditor(list);
  });
  return list;
}

void ListItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* list = qobject_cast<QComboBox*>(editor)) {
    list->setCurrentIndex(index.data(Qt::EditRole).toInt());  // -1: unknown, nothing chosen
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void ListItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  if (auto* list = qobject_cast<QComboBox*>(editor)) {
    // An unknown setting, shown with nothing chosen, is not written back as -1 when the list
    // closes without a pick.
    if (list->currentIndex() >= 0) model->setData(index, list->currentIndex(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}
