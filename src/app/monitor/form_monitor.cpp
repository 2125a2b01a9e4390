// The window's "Monitor" page after "Commissioning", and what it takes from the window: the
// link and its jobs, the slave address, and the formats the channel page shows.
#include <QFileDialog>

#include "app/channel_page_settings.h"
#include "app/form.h"
#include "app/monitor/monitor_page.h"
#include "app/widgets/lazy_page.h"

namespace {

MonitorSources MonitorSourcesOf(TForm1& form) {
  MonitorSources sources;
  sources.runJob = [&form](kv::engine::Job job) { return form.RunJob(std::move(job)); };
  sources.stopJob = [&form](const std::string& reason) { form.StopJob(reason); };
  sources.link = [&form] {
    return form.SerialSelected() ? kv::jobs::LinkKind::Serial : kv::jobs::LinkKind::Tcp;
  };
  sources.linkProblem = [&form]() -> std::optional<QString> {
    if (form.SerialSelected() && !form.SerialOpen)
      return QStringLiteral("the serial port is not open: open it on \"System Parameter\"");
    if (!form.SerialSelected() && !form.ClientSocket1.connected())
      return QStringLiteral("not connected: connect on \"System Parameter\"");
    return std::nullopt;
  };
  // The MODBUS test's slave address, which a system query fills; a gateway reading of its own
  // can take this place.
  sources.slaveAddress = [&form] { return form.Edit18->text(); };
  sources.channelSettings = [&form](int channel) -> std::optional<kv::modbus::ChannelSettings> {
    if (form.ComboBox41->ItemIndex() != channel) return std::nullopt;
    const kv::modbus::ChannelSettings settings = ChannelPageSettings(form);
    for (const kv::modbus::ValueSetting& value : settings)
      if (!value.format) return std::nullopt;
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
  MonitorTab = new LazyPage([this, clock](QWidget* parent) {
    return new MonitorPage(MonitorSourcesOf(*this), *clock, decimalSeparator_, parent);
  });
  PageControl1->addTab(MonitorTab, QStringLiteral("Monitor"));
  connect(Edit18, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (MonitorTab->built()) Monitor()->offerSlaveAddress(text);
  });
}

MonitorPage* TForm1::Monitor() { return static_cast<MonitorPage*>(MonitorTab->contents()); }
