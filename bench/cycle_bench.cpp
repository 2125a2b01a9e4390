// Request cycles of the real window against the simulated gateway, over a pseudo-terminal and
// over TCP on 127.0.0.1, offscreen. Two sets of figures come out of the same cycles:
//  - responsiveness: a 5 ms heartbeat timer on the window's thread records how late it ticks
//    (largest and 99th percentile), against the idle window and a stub intake that holds the
//    thread for 300 ms per reply, both measured in the same run;
//  - reply to fields: from the peer writing the last byte of a reply to the decoded value being
//    painted in its control, less the delays the design requires (read gap, intake wait,
//    decode tick); median and largest per link and request kind, against the same chain of
//    delays on the window's clock with no window, measured in the same run.
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control_heartbeat.h"
#include "event_wait.h"
#include "field_probe.h"
#include "figures.h"
#include "heartbeat.h"
#include "link/qt_clock.h"
#include "clock/read_gap_chunker.h"
#include "peer_relay.h"
#include "support/sim_process.h"
#include "window_rig.h"

namespace kv::bench {
namespace {

// The waits the design puts between a reply and its fields; the decode tick is read from the
// window's own timer.
constexpr Millis kSerialIntakeWait = 300;
constexpr Millis kTcpIntakeWait = 500;
constexpr Millis kHoldingIntake = 300;  // the stub's thread-holding wait

constexpr int kCycleTimeoutMs = 5000;         // longer than the window's 3 s reply time-out
constexpr int kRunLimitMs = 2 * 3600 * 1000;  // no run sends for longer than this
constexpr int kMaxCycles = 1000;

constexpr double kResponsivenessGoalMs = 20.0;
constexpr double kReplyToFieldsGoalMs = 5.0;

struct Options {
  std::string sim = KV_SIM_PROGRAM;
  int cycles = 100;
  int baselineCycles = 20;
  int idleMs = 5000;
};

enum class Link { Serial, Tcp };
const char* LinkName(Link link) { return link == Link::Serial ? "serial" : "tcp"; }

// One kind of request: the button that sends it, the page and control its reply fills.
struct Kind {
  const char* name;
  int page;      // of PageControl1, so that the control is on screen
  bool decoded;  // goes through the decode tick
  int mode;      // the gateway's working mode the request needs: 0 transparent, 1 MODBUS; -1 any
  std::function<QPushButton*(TForm1&)> button;
  std::function<QWidget*(TForm1&)> target;
  std::function<void(TForm1&)> prepare;  // before each cycle, so that the reply changes the control
  std::function<bool(TForm1&)> shows;
};

bool HasText(const QLineEdit* edit) { return !edit->text().isEmpty(); }

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"link_check", 0, true, -1, [](TForm1& f) { return f.Button6; },
       [](TForm1& f) { return f.Button23; },
       [](TForm1& f) { f.Button23->setEnabled(false); },  // enabled again by a good reply only
       [](TForm1& f) { return f.Button23->isEnabled(); }},
      {"system_query", 0, true, -1, [](TForm1& f) { return f.Button23; },
       [](TForm1& f) { return f.Edit6; },
       [](TForm1& f) {
         f.Edit6->clear();
         f.Button23->setEnabled(true);  // the link checks before may have left it disabled
       },
       [](TForm1& f) { return HasText(f.Edit6); }},
      {"channel_query", 2, true, -1, [](TForm1& f) { return f.Button31; },
       [](TForm1& f) { return f.Edit1; }, [](TForm1& f) { f.Edit1->clear(); },
       [](TForm1& f) { return HasText(f.Edit1); }},
      {"hart_command0", 1, true, 0, [](TForm1& f) { return f.Button7; },
       [](TForm1& f) { return f.Edit32; }, [](TForm1&) {},
       [](TForm1& f) { return HasText(f.Edit32); }},  // the button empties it
      {"hart_command3", 1, true, 0, [](TForm1& f) { return f.Button16; },
       [](TForm1& f) { return f.Edit25; }, [](TForm1&) {},
       [](TForm1& f) { return HasText(f.Edit25); }},
      {"modbus_test", 2, false, 1, [](TForm1& f) { return f.Button4; },
       [](TForm1& f) { return f.Memo10; },
       [](TForm1& f) { f.Button26->click(); },  // the network path leaves the old reply standing
       [](TForm1& f) { return !f.Memo10->toPlainText().isEmpty(); }},
  };
  return kinds;
}

Millis RequiredDelay(Link link, bool decoded, const TForm1& form) {
  const Millis intake = link == Link::Serial ? kReadGap + kSerialIntakeWait : kTcpIntakeWait;
  return intake + (decoded ? form.Timer2.interval() : 0);
}

// The window's heartbeat and its control over the same period.
struct Beats {
  HeartbeatSeries window;
  std::vector<double> control;
  void add(const Beats& more) {
    window.add(more.window);
    control.insert(control.end(), more.control.begin(), more.control.end());
  }
};

struct Series {
  std::vector<double> toFields;   // ms beyond the required delays
  std::vector<double> toDecoded;  // ms beyond the required delays
  int failed = 0;
  int unpainted = 0;
};

class Bench {
 public:
  explicit Bench(Options options) : options_(std::move(options)) { started_.start(); }
  int run();

 private:
  bool startPeers();
  bool showWindow(WindowRig& rig);
  bool openLink(TForm1& form, Link link);
  void closeLink(TForm1& form, Link link);
  bool setWorkingMode(TForm1& form, int mode);
  void runGroup(TForm1& form, Link link, const Kind& kind);
  bool runCycle(TForm1& form, Link link, const Kind& kind, Series& series);
  Beats takeBeats() { return {heartbeat_.take(), control_.take()}; }
  void heartbeatFigures(const std::string& name, const Beats& beats);
  void holdingBaseline();
  void timerChainBaseline(Link link, Millis decodeTick);
  bool timeLeft() const { return started_.elapsed() < kRunLimitMs; }

  Options options_;
  QElapsedTimer started_;
  kv::test::SimProcess sim_{QString::fromStdString(options_.sim)};
  PeerRelay ptyRelay_;
  PeerRelay tcpRelay_;
  Heartbeat heartbeat_;
  ControlHeartbeat control_;
  FieldProbe probe_;
  std::map<Link, Beats> linkBeats_;
  // Over every group of the design's cycles, both links: what the goals are judged on.
  Worst lateness_;
  Worst lateness99_;
  Beats beatsAtWorst_;  // of the group with the largest lateness
  Worst toFieldsMedian_;
  Worst toFieldsMax_;
  int cyclesMissing_ = 0;
};

bool Bench::startPeers() {
  std::string error;
  if (!sim_.start()) error = sim_.error();
  if (!error.empty() || !ptyRelay_.startPty(sim_.device(), error) ||
      !tcpRelay_.startTcp(sim_.port(), error)) {
    std::fprintf(stderr, "cycle_bench: %s\n", error.c_str());
    return false;
  }
  PrintNote("simulator on 127.0.0.1:" + std::to_string(sim_.port()) + " and " + sim_.device() +
            "; the window reaches it through a tap on " + ptyRelay_.windowDevice() +
            " and 127.0.0.1:" + std::to_string(tcpRelay_.windowPort()));
  return true;
}

bool Bench::showWindow(WindowRig& rig) {
  rig.form().show();
  return RunUntil(
      [&] { return rig.form().windowHandle() && rig.form().windowHandle()->isExposed(); }, 5000);
}

bool Bench::openLink(TForm1& form, Link link) {
  if (link == Link::Serial) {
    form.ComboBox2->SetItemIndex(0);
    form.ComboBox2Change();
    form.SPREALCOM->SetText(QString::fromStdString(ptyRelay_.windowDevice()));
    form.Button1->click();
    return form.SerialOpen;
  }
  form.ComboBox2->SetItemIndex(1);
  form.ComboBox2Change();
  form.Edit2->setText("127.0.0.1");  // never the window's default address
  form.Edit34->setText(QString::number(tcpRelay_.windowPort()));
  form.Button8->click();
  return RunUntil([&] { return form.Label146->text() == "connected"; }, 5000);
}

void Bench::closeLink(TForm1& form, Link link) {
  if (link == Link::Serial) {
    if (form.SerialOpen) form.Button1->click();
  } else {
    form.Button11->click();
  }
  RunFor(100);
}

// Through the window's own "Set" button, as the operator would before a HART or MODBUS test.
bool Bench::setWorkingMode(TForm1& form, int mode) {
  form.ComboBox7->SetItemIndex(mode);
  form.Button24->click();
  return RunUntil(
      [&] {
        return form.Request.PendingRequest == kv::RequestKind::None &&
               !form.Memo10->toPlainText().isEmpty();
      },
      kCycleTimeoutMs);
}

bool Bench::runCycle(TForm1& form, Link link, const Kind& kind, Series& series) {
  kind.prepare(form);
  probe_.arm(kind.target(form), [&form, &kind] { return kind.shows(form); });
  const std::int64_t sentNs = NowNs();
  kind.button(form)->click();
  RunUntil([&] { return probe_.decoded() && probe_.painted(); }, kCycleTimeoutMs);
  probe_.disarm();
  const std::int64_t lastByte = ptyRelay_.lastToWindowNs() > tcpRelay_.lastToWindowNs()
                                    ? ptyRelay_.lastToWindowNs()
                                    : tcpRelay_.lastToWindowNs();
  if (!probe_.decoded() || lastByte < sentNs) {
    ++series.failed;
    return false;
  }
  const double required = static_cast<double>(RequiredDelay(link, kind.decoded, form));
  series.toDecoded.push_back(static_cast<double>(probe_.decodedNs() - lastByte) / 1e6 - required);
  if (probe_.painted())
    series.toFields.push_back(static_cast<double>(probe_.paintedNs() - lastByte) / 1e6 - required);
  else
    ++series.unpainted;
  return true;
}

void Bench::runGroup(TForm1& form, Link link, const Kind& kind) {
  const std::string name = std::string(LinkName(link)) + "." + kind.name;
  form.PageControl1->setCurrentIndex(kind.page);
  if (kind.mode >= 0 && !setWorkingMode(form, kind.mode))
    PrintNote(name + ": the gateway did not take working mode " + std::to_string(kind.mode));
  takeBeats();  // the group's own series starts here

  Series series;
  for (int i = 0; i < options_.cycles && timeLeft(); ++i) runCycle(form, link, kind, series);

  const Beats beats = takeBeats();
  linkBeats_[link].add(beats);
  heartbeatFigures("responsiveness." + name, beats);
  if (lateness_.where.empty() || Largest(beats.window.lateness) > lateness_.value)
    beatsAtWorst_ = beats;
  lateness_.take(Largest(beats.window.lateness), name);
  lateness99_.take(Percentile(beats.window.lateness, 99), name);

  PrintFigure("reply_to_fields." + name + ".median", Median(series.toFields), "ms");
  PrintFigure("reply_to_fields." + name + ".max", Largest(series.toFields), "ms");
  PrintFigure("reply_to_decoded." + name + ".median", Median(series.toDecoded), "ms");
  PrintFigure("reply_to_decoded." + name + ".max", Largest(series.toDecoded), "ms");
  PrintCount("cycles." + name + ".done", static_cast<long long>(series.toFields.size()));
  if (series.failed > 0) PrintCount("cycles." + name + ".failed", series.failed);
  if (series.unpainted > 0) PrintCount("cycles." + name + ".unpainted", series.unpainted);
  toFieldsMedian_.take(Median(series.toFields), name);
  toFieldsMax_.take(Largest(series.toFields), name);
  cyclesMissing_ += options_.cycles - static_cast<int>(series.toFields.size());
}

void Bench::heartbeatFigures(const std::string& name, const Beats& beats) {
  PrintFigure(name + ".max", Largest(beats.window.lateness), "ms");
  PrintFigure(name + ".p99", Percentile(beats.window.lateness, 99), "ms");
  // Where the worst gap went: the window's thread running, or waiting for a processor.
  PrintFigure(name + ".max.running", beats.window.worst.runningMs, "ms");
  PrintFigure(name + ".max.waiting_for_cpu", beats.window.worst.waitingMs, "ms");
  // The same beat without the window, over the same period: the machine's share.
  PrintFigure(name + ".control.max", Largest(beats.control), "ms");
  PrintFigure(name + ".control.p99", Percentile(beats.control, 99), "ms");
}

// The platform's own share of the reply-to-fields time: the chain of required delays on a clock
// like the window's, with nothing else to do.
void Bench::timerChainBaseline(Link link, Millis decodeTick) {
  QtClock clock;
  const std::vector<Millis> steps =
      link == Link::Serial ? std::vector<Millis>{kReadGap, kSerialIntakeWait, decodeTick}
                           : std::vector<Millis>{kTcpIntakeWait, decodeTick};
  Millis required = 0;
  for (Millis step : steps) required += step;
  std::vector<double> overshoot;
  for (int i = 0; i < options_.baselineCycles && timeLeft(); ++i) {
    std::int64_t endNs = 0;
    std::function<void(std::size_t)> next = [&](std::size_t k) {
      if (k == steps.size()) {
        endNs = NowNs();
        return;
      }
      clock.callAfter(steps[k], [&next, k] { next(k + 1); });
    };
    const std::int64_t startNs = NowNs();
    next(0);
    // A chain still running would outlive its `next`: give up, and the clock drops its tasks.
    if (!RunUntil([&] { return endNs != 0; }, kCycleTimeoutMs)) break;
    overshoot.push_back(static_cast<double>(endNs - startNs) / 1e6 - static_cast<double>(required));
  }
  const std::string name = std::string("reply_to_fields.baseline.timer_chain.") + LinkName(link);
  PrintFigure(name + ".median", Median(overshoot), "ms");
  PrintFigure(name + ".max", Largest(overshoot), "ms");
}

// The same link checks through a window whose intake holds its thread for 300 ms per reply.
void Bench::holdingBaseline() {
  WindowRig rig(kHoldingIntake);
  TForm1& form = rig.form();
  if (!showWindow(rig)) PrintNote("holding-intake window not exposed");
  const Kind& linkCheck = Kinds().front();
  for (Link link : {Link::Serial, Link::Tcp}) {
    if (!openLink(form, link)) {
      PrintNote(std::string("holding intake: cannot open the ") + LinkName(link) + " link");
      continue;
    }
    form.PageControl1->setCurrentIndex(linkCheck.page);
    takeBeats();
    Series series;
    for (int i = 0; i < options_.baselineCycles && timeLeft(); ++i)
      runCycle(form, link, linkCheck, series);
    heartbeatFigures(std::string("responsiveness.holding_intake.") + LinkName(link), takeBeats());
    PrintCount(std::string("cycles.holding_intake.") + LinkName(link) + ".done",
               static_cast<long long>(series.toDecoded.size()));
    closeLink(form, link);
  }
}

int Bench::run() {
  PrintNote("cycles: " + std::to_string(options_.cycles) + " per link and kind, " +
            std::to_string(options_.baselineCycles) + " per baseline; load average " +
            LoadAverage());
  if (!startPeers()) return 1;
  heartbeat_.start();
  {
    WindowRig rig;
    TForm1& form = rig.form();
    if (!showWindow(rig)) PrintNote("window not exposed: paints may not come");

    // Baseline: the window shown, its serial port open, nothing sent.
    if (!openLink(form, Link::Serial)) {
      std::fprintf(stderr, "cycle_bench: cannot open %s\n", ptyRelay_.windowDevice().c_str());
      return 1;
    }
    takeBeats();
    RunFor(options_.idleMs);
    heartbeatFigures("responsiveness.idle", takeBeats());

    for (Link link : {Link::Serial, Link::Tcp}) {
      if (link == Link::Tcp && !openLink(form, link)) {
        std::fprintf(stderr, "cycle_bench: cannot connect to 127.0.0.1:%d\n",
                     tcpRelay_.windowPort());
        return 1;
      }
      timerChainBaseline(link, form.Timer2.interval());
      PrintNote(std::string(LinkName(link)) + ": required delays " +
                std::to_string(RequiredDelay(link, true, form)) + " ms with a decoder, " +
                std::to_string(RequiredDelay(link, false, form)) + " ms without (MODBUS test)");
      for (const Kind& kind : Kinds()) runGroup(form, link, kind);
      heartbeatFigures(std::string("responsiveness.") + LinkName(link) + ".all", linkBeats_[link]);
      closeLink(form, link);
    }
    if (!rig.messages().isEmpty()) {
      PrintCount("window.message_boxes", rig.messages().size());
      PrintNote("first message: " + rig.messages().front().toStdString());
    }
  }
  holdingBaseline();
  heartbeat_.stop();

  PrintNote("load average at the end " + LoadAverage());
  const auto verdict = [](bool met) { return std::string(met ? "met" : "MISSED"); };
  const auto where = [](const Worst& w) { return Fixed(w.value) + " ms (" + w.where + ")"; };
  const Stall& stall = beatsAtWorst_.window.worst;
  PrintNote("goal responsiveness, heartbeat lateness under 20 ms: largest " +
            verdict(lateness_.value < kResponsivenessGoalMs) + ", worst " + where(lateness_) +
            "; p99 " + verdict(lateness99_.value < kResponsivenessGoalMs) + ", worst " +
            where(lateness99_));
  PrintNote("in the worst gap the window's thread ran " + Fixed(stall.runningMs) +
            " ms and waited " + Fixed(stall.waitingMs) +
            " ms for a processor; in the same group the control beat without the "
            "window was up to " +
            Fixed(Largest(beatsAtWorst_.control)) + " ms late");
  PrintNote("goal reply to fields, under 5 ms beyond the required delays: median " +
            verdict(toFieldsMedian_.value < kReplyToFieldsGoalMs) + ", worst " +
            where(toFieldsMedian_) + "; largest " +
            verdict(toFieldsMax_.value < kReplyToFieldsGoalMs) + ", worst " + where(toFieldsMax_));
  if (cyclesMissing_ > 0)
    PrintNote(std::to_string(cyclesMissing_) + " cycles gave no painted fields: see cycles.*");
  return 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--sim" && hasValue) {
      options.sim = argv[++i];
    } else if (arg == "--cycles" && hasValue) {
      options.cycles = std::clamp(std::atoi(argv[++i]), 1, kMaxCycles);
    } else if (arg == "--baseline-cycles" && hasValue) {
      options.baselineCycles = std::clamp(std::atoi(argv[++i]), 1, kMaxCycles);
    } else if (arg == "--idle-ms" && hasValue) {
      options.idleMs = std::clamp(std::atoi(argv[++i]), 100, 600000);
    } else {
      std::fprintf(
          stderr,
          "usage: cycle_bench [--sim PATH] [--cycles N] [--baseline-cycles N] [--idle-ms MS]\n");
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace kv::bench

int main(int argc, char** argv) {
  kv::bench::Options options;
  if (!kv::bench::ParseOptions(argc, argv, options)) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");  // never a window on anyone's screen
  QApplication app(argc, argv);
  return kv::bench::Bench(options).run();
}
