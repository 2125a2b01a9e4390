// The window's "Instruments" page after "Monitor", and what it takes from the window: the link
// and its jobs, the restore of the gateway's mode, and the preamble setting of "Transparent Mode".
#include <QMessageBox>

#include "app/form.h"
#include "app/gateway/gateway_page.h"
#include "app/instruments/instruments_page.h"
#include "app/widgets/lazy_page.h"
#include "hart/hart_frames.h"

namespace {

// Every source captures the form by reference, so the form has to outlive the page that holds
// them.
InstrumentsSources InstrumentsSourcesOf(TForm1& form) {
  InstrumentsSources sources;
  sources.runJob = [&form](kv::engine::Job job) { return form.RunJob(std::move(job)); };
  sources.stopJob = [&form](const std::string& reason) { form.StopJob(reason); };
  sources.restoreMode = [&form](const kv::jobs::ModeOutcome& outcome,
                                std::function<void(const kv::jobs::ModeOutcome&)> onDone) {
    form.RestoreMode(outcome, std::move(onDone));
  };
  sources.link = [&form] { return form.JobLink(); };
  sources.linkOpen = [&form] { return form.LinkOpen(); };
  sources.linkWords = [&form] { return form.LinkWords(); };
  // The count is read from Edit9 each time a job is readied. Text that is not a whole number, or
  // that PreambleSettingFits rejects, gives nothing, and ready() then refuses the job.
  sources.preambleSetting = [&form]() -> std::optional<int> {
    bool ok = false;
    const int n = form.Edit9->text().trimmed().toInt(&ok);
    if (!ok || !kv::hart::PreambleSettingFits(n)) return std::nullopt;
    return n;
  };
  // The "Gateway" page's last reading was whole (every query answered), so it knows what every
  // register means; otherwise the check reads the settings itself.
  sources.settings = [&form]() -> std::optional<kv::gw::GatewayConfig> {
    if (!form.Gateway || !form.Gateway->reading()) return std::nullopt;
    // The page gets its own copy of the last whole reading.
    return *form.Gateway->reading();
  };
  sources.keepLoopCheck = [&form](const kv::loopcheck::LoopCheckResult& result) {
    // Only the latest loop check is kept, and it replaces the one before, together with the time
    // and the link's words.
    form.LastLoopCheck = LoopCheckRecord{result, QDateTime::currentDateTime(), form.LinkWords()};
  };
  sources.keepConfiguration = [&form](const kv::jobs::InstrumentConfiguration& configuration) {
    // Configurations accumulate: each write that is kept is appended with its time and the link's
    // words.
    form.Configurations.push_back(
        ConfigurationRecord{configuration, QDateTime::currentDateTime(), form.LinkWords()});
  };
  sources.giveBack = [&form](std::vector<kv::jobs::FixedInstrument> fixed,
                             const kv::jobs::ModeOutcome& mode, int preambles,
                             std::function<void(const kv::jobs::GiveBack&)> onDone) {
    form.GiveBack(std::move(fixed), mode, preambles, std::move(onDone));
  };
  sources.keepCurrentTest = [&form](const kv::loopcheck::CurrentTestResult& result) {
    // Like the loop check, only the latest current test is kept.
    form.LastCurrentTest =
        CurrentTestRecord{result, QDateTime::currentDateTime(), form.LinkWords()};
  };
  sources.alert = [&form](const QString& text) { form.ShowMessage(text); };
  return sources;
}

}  // namespace

void TForm1::buildInstrumentsPage() {
  // The page, its sources and its confirm function are made inside the factory given to LazyPage.
  InstrumentsTab = new LazyPage([this] {
    auto* page = new InstrumentsPage(InstrumentsSourcesOf(*this), decimalSeparator_);
    // The question box is parented to the page, and any answer but Yes declines the job.
    page->confirm = [page](const QString& title, const QString& question) {
      return QMessageBox::question(page, title, question) == QMessageBox::Yes;
    };
    return page;
  });
  PageControl1->addTab(InstrumentsTab, QStringLiteral("Instruments"));
}

InstrumentsPage* TForm1::Instruments() {
  // The factory returns nothing but an InstrumentsPage, so the content is cast to that type.
  return static_cast<InstrumentsPage*>(InstrumentsTab->content());
}
