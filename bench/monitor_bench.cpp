// The "Monitor" page of the real window against the simulator, offscreen:
//  - poll cycle against the wire: all eight channels (80 registers, one read) as fast as
//    possible over the simulator's pseudo-terminal paced at 9600 and 57600 baud with a fixed
//    turnaround; the mean and largest cycle against the request's and the reply's bytes on the
//    wire plus the turnaround (the ratio is the figure);
//  - responsiveness: the largest lateness of a 5 ms heartbeat on the window's thread while the
//    page polls as fast as possible, over the paced pseudo-terminal and over TCP, beside the
//    same heartbeat over a bare event loop before any window is made;
//  - memory (--minutes N): the program's resident memory after one minute of polling at 10 Hz
//    with a recording and the chart against after N minutes.
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/monitor/monitor_page.h"
#include "app/widgets/lazy_page.h"
#include "event_wait.h"
#include "figures.h"
#include "heartbeat.h"
#include "peer_relay.h"
#include "sim/wire_pace.h"
#include "sim_window.h"
#include "stall.h"
#include "turn_timing.h"

namespace kv::bench {
namespace {

constexpr int kRequestBytes = 8;
constexpr int kReplyBytes = 5 + 2 * 80;
constexpr double kCycleGoal = 1.15;
constexpr double kStallGoalMs = 10.0;
constexpr double kMemoryGoalMiB = 5.0;
constexpr int kStartMs = 30000;  // the formats read and the first poll

struct Options {
  std::string sim = KV_SIM_PROGRAM;
  int polls = 200;
  int turnaroundMs = 5;
  int heartbeatSeconds = 20;
  int minutes = 0;         // the memory run: 0 leaves it out
  std::string screenshot;  // a PNG of the window while it polls, when given
};

double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// The window on the simulator with the monitor page shown and polling.
class Session {
 public:
  using Link = SimWindow::Link;

  Session(const Options& options, Link link, const QStringList& simOptions, int intervalMs)
      : window_(options.sim, link, simOptions) {
    if (!window_.ready()) return;
    if (window_.sim().ask("QQS#MD:1#") != "OK") {
      window_.fail("the simulator did not take MODBUS mode");
      return;
    }
    TForm1& form = window_.form();
    form.PageControl1->setCurrentWidget(form.MonitorTab);
    page_ = form.Monitor();
    page_->MonitorSlave->setText("1");
    page_->MonitorInterval->setCurrentText(intervalMs == 0 ? QStringLiteral("as fast as possible")
                                                           : QString::number(intervalMs));
    page_->afterPoll = [this](const monitor::Poll&) { pollTimes_.push_back(NowNs()); };
  }

  bool start() {
    if (!window_.ready()) return false;
    page_->MonitorStart->click();
    if (!RunUntil([&] { return !pollTimes_.empty(); }, kStartMs)) {
      window_.fail("no poll came: " + page_->MonitorStatus->text().toStdString());
      return false;
    }
    return true;
  }
  void stop() {
    if (page_) page_->MonitorStop->click();
  }

  MonitorPage& page() { return *page_; }
  TForm1& form() { return window_.form(); }
  const std::string& error() const { return window_.error(); }
  std::vector<std::int64_t>& pollTimes() { return pollTimes_; }

 private:
  SimWindow window_;
  MonitorPage* page_ = nullptr;
  std::vector<std::int64_t> pollTimes_;
};

std::vector<double> CyclesMs(const std::vector<std::int64_t>& times) {
  std::vector<double> cycles;
  for (std::size_t i = 1; i < times.size(); ++i)
    cycles.push_back(static_cast<double>(times[i] - times[i - 1]) / 1e6);
  return cycles;
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

void CycleAgainstTheWire(const Options& options, int baud) {
  const std::string name = "monitor.cycle." + std::to_string(baud);
  Session session(
      options, Session::Link::Serial,
      {"--baud", QString::number(baud), "--turnaround", QString::number(options.turnaroundMs)}, 0);
  if (!session.start()) return PrintNote(name + ": " + session.error());
  // The first polls of a run are left out: the formats read and the first paint are behind them.
  session.pollTimes().clear();
  RunUntil([&] { return static_cast<int>(session.pollTimes().size()) > options.polls; },
           options.polls * 1000);
  session.stop();
  const std::vector<double> cycles = CyclesMs(session.pollTimes());
  const double wire = sim::WirePace{baud, static_cast<double>(options.turnaroundMs)}.exchangeMs(
      kRequestBytes, kReplyBytes);
  PrintFigure(name + ".wire_and_turnaround", wire, "ms");
  PrintFigure(name + ".mean", Mean(cycles), "ms");
  PrintFigure(name + ".max", Largest(cycles), "ms");
  PrintFigure(name + ".mean_ratio", Mean(cycles) / wire, "x");
  PrintFigure(name + ".max_ratio", Largest(cycles) / wire, "x");
  PrintCount(name + ".polls", static_cast<long long>(cycles.size()));
  const auto& statistics = session.page().statistics();
  if (statistics.good != statistics.requests) PrintNote(name + ": " + statistics.text());
  PrintNote(std::string("goal poll cycle at most 1.15 x the wire and turnaround (mean) at ") +
            std::to_string(baud) +
            " baud: " + (Mean(cycles) / wire <= kCycleGoal ? "met" : "MISSED"));
}

void HeartbeatWhilePolling(const Options& options, Heartbeat& heartbeat, Session::Link link,
                           const Baseline& bare) {
  const std::string name = std::string("monitor.responsiveness.") +
                           (link == Session::Link::Serial ? "serial_57600" : "tcp");
  QStringList simOptions = {"--baud", "57600", "--turnaround",
                            QString::number(options.turnaroundMs)};
  Session session(options, link, simOptions, 0);
  if (!session.start()) return PrintNote(name + ": " + session.error());
  BeginSeries(heartbeat);
  RunFor(options.heartbeatSeconds * 1000);
  const HeartbeatSeries series = heartbeat.take();
  if (!options.screenshot.empty() && link == Session::Link::Serial) {
    session.form().grab().save(QString::fromStdString(options.screenshot));
    PrintNote("screenshot in " + options.screenshot);
  }
  session.stop();
  PrintStall(name, series, kStallGoalMs, bare);
  PrintCount(name + ".polls", static_cast<long long>(session.pollTimes().size()));
}

void MemoryOverTime(const Options& options) {
  const std::string name = "monitor.memory";
  QTemporaryDir folder;
  Session session(options, Session::Link::Serial, {}, 100);
  const QString record = folder.filePath(QStringLiteral("monitor.csv"));
  session.page().setRecordFileChooser([record] { return record; });
  session.page().MonitorRecord->click();
  if (!session.start()) return PrintNote(name + ": " + session.error());
  // Every value on the chart: the most lines it can hold.
  for (int c = 0; c < gw::kChannelCount; ++c)
    for (int v = 0; v < monitor::kValuesPerChannel; ++v)
      session.page().MonitorValues->valueItem(c, v)->setCheckState(Qt::Checked);
  RunFor(60 * 1000);
  const double afterMinute = ResidentMiB();
  PrintFigure(name + ".after_1_min", afterMinute, "MiB");
  // The bench's own record of poll times would grow by the hour: count them and let them go.
  long long polls = 0;
  const auto countPolls = [&] {
    polls += static_cast<long long>(session.pollTimes().size());
    session.pollTimes() = {};
  };
  countPolls();
  for (int minute = 1; minute < options.minutes; ++minute) {
    RunFor(60 * 1000);
    countPolls();
    if ((minute + 1) % 5 == 0)
      PrintNote("after " + std::to_string(minute + 1) + " min: " + Fixed(ResidentMiB()) + " MiB, " +
                std::to_string(polls) + " polls");
  }
  const double atEnd = ResidentMiB();
  session.stop();
  const long long lines = [&] {
    QFile file(record);
    return file.open(QIODevice::ReadOnly) ? static_cast<long long>(file.readAll().count('\n')) : 0;
  }();
  PrintFigure(name + ".after_" + std::to_string(options.minutes) + "_min", atEnd, "MiB");
  PrintFigure(name + ".growth", atEnd - afterMinute, "MiB");
  PrintCount(name + ".polls", polls + static_cast<long long>(session.pollTimes().size()));
  PrintCount(name + ".recorded_lines", lines);
  PrintNote(session.page().statistics().text());
  PrintNote(
      "goal memory growth under 5 MiB from 1 to " + std::to_string(options.minutes) +
      " min of polling at 10 Hz: " + (atEnd - afterMinute < kMemoryGoalMiB ? "met" : "MISSED"));
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--sim" && hasValue) {
      options.sim = argv[++i];
    } else if (arg == "--polls" && hasValue) {
      options.polls = std::clamp(std::atoi(argv[++i]), 10, 10000);
    } else if (arg == "--turnaround" && hasValue) {
      options.turnaroundMs = std::clamp(std::atoi(argv[++i]), 0, 1000);
    } else if (arg == "--heartbeat-seconds" && hasValue) {
      options.heartbeatSeconds = std::clamp(std::atoi(argv[++i]), 1, 600);
    } else if (arg == "--minutes" && hasValue) {
      options.minutes = std::clamp(std::atoi(argv[++i]), 0, 180);
    } else if (arg == "--screenshot" && hasValue) {
      options.screenshot = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: monitor_bench [--sim PATH] [--polls N] [--turnaround MS] "
                   "[--heartbeat-seconds S] [--minutes N] [--screenshot FILE.png]\n");
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace kv::bench

int main(int argc, char** argv) {
  using namespace kv::bench;
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  // Offscreen unless a display is asked for (a look at the page under Xvfb).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TimedApplication app(argc, argv);
  PrintNote("load average " + LoadAverage());
  if (options.minutes > 0) {
    MemoryOverTime(options);
    return 0;
  }
  for (int baud : {9600, 57600}) CycleAgainstTheWire(options, baud);
  Heartbeat heartbeat;
  heartbeat.start();
  const Baseline bare = BareEventLoop(heartbeat, options.heartbeatSeconds * 1000,
                                      "monitor.responsiveness.bare_event_loop");
  HeartbeatWhilePolling(options, heartbeat, Session::Link::Serial, bare);
  HeartbeatWhilePolling(options, heartbeat, Session::Link::Tcp, bare);
  heartbeat.stop();
  PrintNote("load average at the end " + LoadAverage());
  return 0;
}
