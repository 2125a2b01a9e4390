/*
 * Reads the channel page's five format lists and four coefficient boxes into ChannelSettings;
 * entry 0, the current, takes no coefficient.
 */
#include "app/channel_page_settings.h"

#include "app/form.h"

kv::modbus::ChannelSettings ChannelPageSettings(const TForm1& form) {
  const VclComboBox* formats[] = {form.FAMOUT1, form.FAMOUT3, form.FAMOUT5, form.FAMOUT7,
                                  form.FAMOUT9};
  // The leading nullptr keeps coefficients aligned with formats, so entry 0 keeps its default
  // coefficient.
  const QLineEdit* coefficients[] = {nullptr, form.XISHU1, form.XISHU2, form.XISHU3, form.XISHU4};
  kv::modbus::ChannelSettings settings;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    settings[i].format = kv::modbus::DataFormatAt(formats[i]->ItemIndex());
    if (coefficients[i]) settings[i].coefficient = coefficients[i]->text().toStdString();
  }
  return settings;
}
