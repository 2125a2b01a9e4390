#include "app/commissioning/port_list.h"

void RefreshPortList(VclComboBox* box, const std::vector<kv::SerialPortEntry>& found) {
  const QString text = box->Text();
  const bool selected = box->ItemIndex() >= 0;
  // Removing the selected item would move the selection; it is put back below.
  box->blockSignals(true);
  while (box->count() > kFixedPortItems) box->removeItem(box->count() - 1);
  // A fixed name the system reports (Windows' "COM4") keeps its place and shows what it is.
  const std::vector<std::string> fixed = kv::FixedPortDescriptions(found);
  for (int i = 0; i < kFixedPortItems && i < box->count(); ++i)
    box->setItemData(i, fixed[i].empty() ? QVariant() : QString::fromStdString(fixed[i]),
                     Qt::ToolTipRole);
  for (const kv::SerialPortEntry& entry : kv::DiscoveredPortItems(found)) {
    box->addItem(QString::fromStdString(entry.path));
    box->setItemData(box->count() - 1, QString::fromStdString(entry.description), Qt::ToolTipRole);
  }
  const int index = selected ? box->findText(text, Qt::MatchExactly) : -1;
  box->setCurrentIndex(index);
  if (box->currentText() != text) box->setEditText(text);
  box->blockSignals(false);
}
