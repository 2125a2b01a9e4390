// The window's sixth page, "Commissioning", and the port list's discovery of serial devices.
#include "app/channel_page_settings.h"
#include "app/commissioning/commissioning_page.h"
#include "app/commissioning/gateway_finder.h"
#include "app/commissioning/port_list.h"
#include "app/form.h"

void TForm1::buildCommissioningPage(const FormDeps& deps) {
  kv::TrafficLog* log = deps.traffic;
  if (!log) {
    ownTraffic_ = std::make_unique<kv::TrafficLog>(deps.clock);
    log = ownTraffic_.get();
  }
  Commissioning = new CommissioningPage(
      *log, [this] { return ChannelPageSettings(*this); }, decimalSeparator_);
  PageControl1->addTab(Commissioning, QStringLiteral("Commissioning"));
  Commissioning->Traffic->showError = [this](const QString& text) { messages_.showError(text); };

  // The fixed names stay; the devices found follow them, looked up anew at every drop-down.
  auto discover = deps.discoverPorts ? deps.discoverPorts : std::function(kv::DiscoverSerialPorts);
  // The discovery from the dependencies is used when given, otherwise kv::DiscoverSerialPorts; the
  // drop-down and the finder below share it.
  SPREALCOM->OnDropDown = [this, discover] { RefreshPortList(SPREALCOM, discover()); };

  Finder = std::make_unique<GatewayFinder>(*this);
  // The finder needs only paths, so each discovered entry is cut to its path, in discovery order.
  Finder->discoverPorts = [discover] {
    std::vector<std::string> ports;
    for (const kv::SerialPortEntry& entry : discover()) ports.push_back(entry.path);
    return ports;
  };
  FinderPanel* panel = Commissioning->Finder;
  Finder->onProgress = [panel](const QString& progress) { panel->FindProgress->setText(progress); };
  Finder->onDone = [panel](const QString& words, const QString& notes, bool found) {
    panel->setRunning(false);
    panel->showOutcome(words, found);
    panel->FindOutcome->setToolTip(notes);
  };
  connect(panel->FindGateway, &QPushButton::clicked, this, [this, panel] {
    panel->FindOutcome->clear();
    // start may already have finished, e.g. with nothing to search, and called onDone, so the
    // running state is set only if the finder still runs.
    if (Finder->start(panel->ports())) {
      if (Finder->running()) panel->setRunning(true);
    } else {
      panel->showOutcome(QStringLiteral("Not started: another job holds the link."), false);
    }
  });
  // Cancel only stops a job under way; the finder ends itself once that job's end reaches it.
  connect(panel->FindCancel, &QPushButton::clicked, this, [this] { Finder->cancel(); });
}
