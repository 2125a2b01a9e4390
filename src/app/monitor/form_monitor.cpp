// The window's "Monitor" page after "Commissioning", and what it takes from the window: the
// link and its jobs, the slave address, and the formats the channel page shows.
#include <QFileDialog>

#include "app/channel_page_settings.h"
#include "app/form.h"
#include "app/gateway/gateway_page.h"
#include "app/monitor/monitor_page.h"
#include "app/widgets/lazy_page.h"
#include "jobs/register_meaning.h"

namespace {

const kv::gw::GatewayConfig* GatewayReading(const TForm1& form) {
  if (!form.Gateway || !form.Gateway->reading()) return nullptr;
  return &*form.Gateway->reading();
}

// Every format known, and every variable's coefficient.
bool Complete(const kv::modbus::ChannelSettings& settings) {
  for (std::size_t i = 0; i < settings.size(); ++i)
    if (!settings[i].format || (i > 0 && !settings[i].coefficient)) return false;
  return true;
}

MonitorSources MonitorSourcesOf(TForm1& form) {
  MonitorSources sources;
  sources.runJob = [&form](kv::engine::Job job) { return form.RunJob(std::move(job)); };
  sources.stopJob = [&form](const std::string& reason) { form.StopJob(reason); };
  sources.link = [&form] { return form.JobLink(); };
  sources.linkProblem = [&form]() -> std::optional<QString> {
    if (form.SerialSelected() && !form.SerialOpen)
      return QStringLiteral("the serial port is not open: open it on \"System Parameter\"");
    if (!form.SerialSelected() && !form.ClientSocket1.connected())
      return QStringLiteral("not connected: connect on \"System Parameter\"");
    return std::nullopt;
  };
  // The last whole reading on the "Gateway" page knows the gateway best; otherwise the MODBUS
  // test's slave address, which a system query fills, and the channel the channel page shows.
  sources.slaveAddress = [&form] {
    const kv::gw::GatewayConfig* reading = GatewayReading(form);
    if (reading && reading->system.slaveAddress)
      return QString::number(*reading->system.slaveAddress);
    return form.Edit18->text();
  };
  sources.channelSettings = [&form](int channel) -> std::optional<kv::modbus::ChannelSettings> {
    if (const kv::gw::GatewayConfig* reading = GatewayReading(form)) {
      const auto settings =
          kv::jobs::ChannelSettingsOf(reading->channels[static_cast<std::size_t>(channel)]);
      if (Complete(settings)) return settings;
    }
    if (form.ComboBox41->ItemIndex() != channel) return std::nullopt;
    const kv::modbus::ChannelSettings settings = ChannelPageSettings(form);
    if (!Complete(settings)) return std::nullopt;
    return settings;
  };
  sources.chooseRecordFile = [&form] {
    return QFileDialog::getSaveFileName(&form, QStringLiteral("Record the monitor to"), QString(),
                                        QStringLiteral("CSV files (*.csv)"));
  };
  return sources;
}

}  // namespace

void TForm1::buildMonitorPage(const FormDeps& deps) {
  kv::Clock* clock = &deps.clock;
  MonitorTab = new LazyPage([this, clock] {
    return new MonitorPage(MonitorSourcesOf(*this), *clock, decimalSeparator_);
  });
  PageControl1->addTab(MonitorTab, QStringLiteral("Monitor"));
  connect(Edit18, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (MonitorTab->built()) Monitor()->offerSlaveAddress(text);
  });
}

MonitorPage* TForm1::Monitor() { return static_cast<MonitorPage*>(MonitorTab->content()); }
