// The "Instruments" page of the real window against the simulator, offscreen, over its
// pseudo-terminal and over loopback TCP: the window's longest stall (the lateness of a 5 ms
// heartbeat on its thread) while each of the page's jobs runs and shows its progress, on all
// eight channels: the instruments' read, the loop check and the loop current test (4, 12 and
// 20 mA). Beside them, the same heartbeat over a bare event loop in the same run.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <cstdio>
#include <functional>
#include <string>

#include "app/instruments/current_test_panel.h"
#include "app/instruments/instruments_page.h"
#include "app/instruments/loop_check_bar.h"
#include "app/widgets/lazy_page.h"
#include "event_wait.h"
#include "figures.h"
#include "sim_window.h"
#include "stall.h"
#include "turn_timing.h"

namespace kv::bench {
namespace {

constexpr double kStallGoalMs = 10.0;
constexpr int kJobTimeoutMs = 120000;
constexpr int kBareLoopMs = 10000;

struct PageJob {
  const char* name;
  std::function<void(InstrumentsPage&)> start;
};

void MeasureJobs(const std::string& sim, SimWindow::Link link, Heartbeat& heartbeat,
                 const Baseline& bare) {
  const std::string where = LinkName(link);
  // The process held still, so that every loop of the check can pass.
  SimWindow window(sim, link, {"--hold", "3600"}, 1280, 800);
  if (window.ready() && window.sim().ask("QQS#MD:1#") != "OK")
    window.fail("the simulator did not take MODBUS mode");
  if (!window.ready()) return PrintNote("instruments." + where + ": " + window.error());
  TForm1& form = window.form();
  form.PageControl1->setCurrentWidget(form.InstrumentsTab);
  InstrumentsPage* page = form.Instruments();
  page->confirm = [](const QString&, const QString&) { return true; };

  const PageJob jobs[] = {
      {"read", [](InstrumentsPage& p) { p.InstrumentsRead->click(); }},
      {"loop_check", [](InstrumentsPage& p) { p.Check->InstrumentsCheck->click(); }},
      {"current_test",
       [](InstrumentsPage& p) {
         p.InstrumentsTools->setCurrentWidget(p.Current);
         p.Current->CurrentTest->click();
       }},
  };
  for (const PageJob& job : jobs) {
    const std::string name = std::string("instruments.") + job.name + "." + where;
    BeginSeries(heartbeat);
    QElapsedTimer took;
    took.start();
    job.start(*page);
    const bool ended =
        RunUntil([&] { return !page->running() && !form.Restoring(); }, kJobTimeoutMs);
    const HeartbeatSeries series = heartbeat.take();
    PrintFigure(name + ".took", static_cast<double>(took.elapsed()) / 1000.0, "s");
    PrintNote(name + ": " + (ended ? "" : "did not end in time: ") +
              page->InstrumentsStatus->text().toStdString());
    PrintStall(name, series, kStallGoalMs, bare);
  }
}

}  // namespace
}  // namespace kv::bench

int main(int argc, char** argv) {
  using namespace kv::bench;
  std::string sim = KV_SIM_PROGRAM;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sim" && i + 1 < argc) {
      sim = argv[++i];
    } else {
      std::fprintf(stderr, "usage: instruments_bench [--sim PATH]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TimedApplication app(argc, argv);
  PrintNote("load average " + LoadAverage());
  Heartbeat heartbeat;
  heartbeat.start();
  const Baseline bare = BareEventLoop(heartbeat, kBareLoopMs, "instruments.bare_event_loop");
  for (SimWindow::Link link : {SimWindow::Link::Serial, SimWindow::Link::Tcp})
    MeasureJobs(sim, link, heartbeat, bare);
  heartbeat.stop();
  PrintNote("load average at the end " + LoadAverage());
  return 0;
}
