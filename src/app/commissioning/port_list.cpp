#include "app/commissioning/port_list.h"

void RefreshPortList(VclComboBox* box, const std::vector<kv::SerialPortEntry>& found) {
  const QString text = box->Text();
  const bool selected = box->ItemIndex() >= 0;
  // Removing the selected item would move the selection; it is put back below.
  box->blockSignals(true);
  while (box->count() > kFixedPortItems) box->removeItem(box->count() - 1);
  for (const kv::SerialPortEntry& entry : kv::DiscoveredPortItems(found)) {
    box->addItem(QString::fromStdString(entry.path));
    box->setItemData(box->count() - 1, QString::fromStdString(entry.description), Qt::ToolTipRole);
  }
  const int index = selected ? box->findText(text, Qt::MatchExactly) : -1;
  box->setCurrentIndex(index);
  if (box->currentText() != text) box->setEditText(text);
  box->blockSignals(false);
}
