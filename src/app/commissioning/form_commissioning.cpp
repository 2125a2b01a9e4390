// The window's sixth page, "Commissioning", and the port list's discovery of serial devices.
#include "app/commissioning/commissioning_page.h"
#include "app/commissioning/port_list.h"
#include "app/form.h"

namespace {

// The formats and coefficients that the channel page shows: the current in FAMOUT1 without a
// coefficient, variables 1-4 in FAMOUT3..9 with XISHU1..4.
kv::modbus::ChannelSettings ChannelSettingsOf(const TForm1& form) {
  const VclComboBox* formats[] = {form.FAMOUT1, form.FAMOUT3, form.FAMOUT5, form.FAMOUT7, form.FAMOUT9};
  const QLineEdit* coefficients[] = {nullptr, form.XISHU1, form.XISHU2, form.XISHU3, form.XISHU4};
  kv::modbus::ChannelSettings settings;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    settings[i].format = kv::modbus::DataFormatAt(formats[i]->ItemIndex());
    if (coefficients[i]) settings[i].coefficient = coefficients[i]->text().toStdString();
  }
  return settings;
}

}  // namespace

void TForm1::buildCommissioningPage(const FormDeps& deps) {
  kv::TrafficLog* log = deps.traffic;
  if (!log) {
    ownTraffic_ = std::make_unique<kv::TrafficLog>(deps.clock);
    log = ownTraffic_.get();
  }
  Commissioning = new CommissioningPage(*log, [this] { return ChannelSettingsOf(*this); }, decimalSeparator_);
  PageControl1->addTab(Commissioning, QStringLiteral("Commissioning"));
  Commissioning->Traffic->showError = [this](const QString& text) { messages_.showError(text); };

  // The fixed names stay; the devices found follow them, looked up anew at every drop-down.
  auto discover = deps.discoverPorts ? deps.discoverPorts : std::function(kv::DiscoverSerialPorts);
  SPREALCOM->OnDropDown = [this, discover] { RefreshPortList(SPREALCOM, discover()); };
}
