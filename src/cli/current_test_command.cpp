// current-test: each chosen channel's instrument forced to set currents, what the gateway
// publishes at each compared, and every loop given back. After Ctrl+C or the deadline the
// instruments still fixed are released, then the working mode is set back.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>
#include <algorithm>
#include <iostream>
#include <map>
#include <thread>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_watch.h"
#include "codec/float_text.h"
#include "gateway/meter_polling.h"
#include "gateway/setting_words.h"
#include "hart/hart_frames.h"
#include "loopcheck/current_test_job.h"

namespace kv::cli {
namespace {

using loopcheck::CurrentPoint;

std::string Ma(double value) { return loopcheck::MaText(value); }
// An empty value prints as "-".
std::string Ma(const std::optional<double>& value) { return value ? Ma(*value) : std::string("-"); }
std::string Ma(const std::optional<float>& value) {
  return value ? Ma(static_cast<double>(*value)) : std::string("-");
}
QJsonValue Json(const std::optional<double>& value) {
  // An empty value becomes JSON null, so a missing reading is not mistaken for 0 mA.
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
QJsonValue Json(const std::optional<float>& value) {
  return value ? QJsonValue(static_cast<double>(*value)) : QJsonValue(QJsonValue::Null);
}
QString Text(const std::string& text) { return QString::fromStdString(text); }

std::string PointLine(const CurrentPoint& p) {
  std::string line = "  " + Ma(p.forced) + ": instrument " + Ma(p.instrument) + ", gateway " +
                     Ma(p.gateway) + ", control system " + Ma(p.controlSystem) + ", difference " +
                     Ma(p.difference) +
                     "  " + loopcheck::PointVerdictText(p.verdict);
  if (!p.words.empty()) line += "  " + p.words;
  return line;
}

void PrintText(const loopcheck::CurrentTestResult& result, const std::string& link,
               const Console& console) {
  console.out("Loop current test over " + link + "; tolerance " +
              ShortestText(static_cast<float>(result.toleranceMa)) + " mA");
  for (const loopcheck::ChannelCurrentTest& c : result.channels) {
    // A pass is judged against the number of points asked for, not the points this channel
    // reached.
    std::string head = gw::ChannelWords(static_cast<std::size_t>(c.channel)) + "  " +
                       (c.passes(result.points.size()) ? "pass" : "FAIL");
    if (!c.status.done()) head += "  " + c.status.words;
    console.out(head);
    for (const CurrentPoint& p : c.points) console.out(PointLine(p));
    // A channel has a release only when the give-back after a stop touched it.
    if (c.released) console.out("  " + c.released->words);
  }
  console.out(loopcheck::CurrentSummaryWords(result));
  if (const auto blind = result.blindMs()) console.out(jobs::WithoutDataWords(*blind));
}

void PrintJson(const loopcheck::CurrentTestResult& result, const jobs::ModeOutcome& mode,
               const Console& console) {
  QJsonArray channels;
  for (const loopcheck::ChannelCurrentTest& c : result.channels) {
    QJsonArray points;
    for (const CurrentPoint& p : c.points) {
      points.append(QJsonObject{{"forcedMa", p.forced},
                                {"setMa", Json(p.set)},
                                {"instrumentMa", Json(p.instrument)},
                                {"gatewayMa", Json(p.gateway)},
                                {"controlSystemMa", Json(p.controlSystem)},
                                {"differenceMa", Json(p.difference)},
                                {"verdict", loopcheck::PointVerdictText(p.verdict)},
                                {"words", Text(p.words)}});
    }
    QJsonObject channel{{"channel", c.channel + 1},
                        {"pass", c.passes(result.points.size())},
                        {"status", Text(c.status.words)},
                        {"points", points}};
    if (c.released) {
      // These two keys appear only for channels the give-back touched.
      channel.insert("returnedToLiveCurrent", c.released->confirmed);
      channel.insert("release", Text(c.released->words));
    }
    channels.append(channel);
  }
  QJsonArray asked;
  for (double p : result.points) asked.append(p);
  const QJsonObject root{{"summary", Text(loopcheck::CurrentSummaryWords(result))},
                         {"pointsMa", asked},
                         {"toleranceMa", result.toleranceMa},
                         {"meterRoundMs", static_cast<qint64>(result.meterRoundMs)},
                         {"blindMs", result.blindMs() ? QJsonValue(static_cast<qint64>(*result.blindMs()))
                                                      : QJsonValue(QJsonValue::Null)},
                         {"workingMode", Text(jobs::ModeOutcomeWords(mode))},
                         {"status", Text(result.status.words)},
                         {"channels", channels}};
  // The indented JSON already ends in a newline, so it goes out through write, not out.
  console.write(QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
}

// At each point the technician types what the control system shows, one channel after another,
// on a thread of its own: the event loop goes on meanwhile (the link kept, Ctrl+C heard).
void AskOnTerminal(const loopcheck::AskAt& at, const Console& console) {
  console.note("every instrument is fixed at " + Ma(at.milliamperes) +
               ": type what the control system shows for each channel, in mA (empty: not read)");
  // The thread holds its own copy of `at` and is detached, so it outlives this call and nothing
  // joins it.
  std::thread([at] {
    std::map<int, double> readings;
    for (int c : at.channels) {
      std::cerr << "kv730r-cli: channel " << c + 1 << " at " << Ma(at.milliamperes) << ": "
                << std::flush;
      std::string line;
      // End of input stops the questions. Channels not yet asked stay unread, but the readings
      // already taken are still posted.
      if (!std::getline(std::cin, line)) break;
      try {
        std::size_t used = 0;
        // stod reads a leading number, so "12.5 mA" gives 12.5. An empty or non-numeric line
        // throws and leaves the channel unread.
        const double value = std::stod(line, &used);
        if (used > 0) readings[c] = value;
      } catch (const std::exception&) {
        // Not a number: not read.
      }
    }
    // The queued call runs the lambda on the application object's thread, so the entry is written
    // only there, never from this thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [entry = at.entry, readings] {
          entry->readings = readings;
          // done is set after readings, within the same call on the event-loop thread.
          entry->done = true;
        },
        Qt::QueuedConnection);
  }).detach();
}

// Every exchange the test may send (each query twice, the release's second try, the restore's
// second try), a meter round per point, and the technician's time when asked.
QDeadlineTimer TestDeadline(const loopcheck::CurrentTestPlan& plan) {
  const int n = static_cast<int>(plan.channels.size());
  const int points = static_cast<int>(plan.points.size());
  // Take 2 channels and 3 points: 1 + kChannelCount + 1 + 4 + 3*5 + 4 + kGuardModeSets + 1, which
  // is 26 + kChannelCount + kGuardModeSets queries.
  const int queries = 1 + gw::kChannelCount + 1 + 2 * n + points * (2 * n + 1) + 2 * n +
                      jobs::kGuardModeSets + 1;
  // With 2 channels and 3 points, this is 2 + 3*4 + 4 = 18 sets.
  const int sets = n + points * (n + 2) + 2 * n;
  // The milliseconds left on a freshly built timer serve as the exchange budget. Each point then
  // adds the longest wait for a meter round.
  qint64 ms = DeadlineFor(queries, sets).remainingTime() + points * gw::LongestMeterRoundWaitMs();
  // Each point where the technician is asked adds kLongestAskMs.
  if (plan.ask) ms += points * loopcheck::kLongestAskMs;
  return QDeadlineTimer(ms);
}

}  // namespace

int RunCurrentTest(const CliOptions& options, const Console& console) {
  loopcheck::CurrentTestPlan plan;
  plan.channels = options.channels;
  plan.points = options.points;
  plan.toleranceMa = options.tolerances.loopCurrentMa;
  // The console is captured by reference; it stays alive for the whole of RunCurrentTest, past
  // every job.
  if (options.ask) plan.ask = [&console](const loopcheck::AskAt& at) { AskOnTerminal(at, console); };
  if (!options.config.isEmpty()) {
    const auto file = LoadFile(options.config, console);
    // A bad configuration file ends the command before any link is opened.
    if (!file) return kUsage;
    plan.settings = file->gateway;
  }
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  std::optional<loopcheck::CurrentTestResult> result;
  {
    // The watch lives only while the test job runs; it is destroyed before the give-back and the
    // restore.
    InterruptWatch interrupt(session);
    session.run(loopcheck::CurrentTestJob(
                    plan, session.kind(), hart::kDefaultPreambleSetting, Transactions(), nullptr,
                    [&result](const loopcheck::CurrentTestResult& r) { result = r; }),
                TestDeadline(plan));
  }
  if (!result) {
    console.error("the loop current test did not start");
    return kNoAnswer;
  }
  // A working copy that the give-back and then the restore each update.
  jobs::ModeOutcome mode = result->mode;
  // Stopped: every loop back first, then the mode.
  if (!result->stillFixed.empty()) {
    std::optional<jobs::GiveBack> back;
    session.run(jobs::GiveBackJob(result->stillFixed, mode, session.kind(),
                                  hart::kDefaultPreambleSetting,
                                  [&back](const jobs::GiveBack& g) { back = g; }),
                DeadlineFor(2 + 3 * static_cast<int>(result->stillFixed.size()), 2));
    // With no report, stillFixed stays as it was, so those instruments still count as possibly
    // fixed.
    if (back) {
      mode = back->mode;
      for (const jobs::Released& r : back->released) {
        // Each release is attached to the tested channel that has the same number.
        auto& c = *std::find_if(result->channels.begin(), result->channels.end(),
                                [&r](const auto& t) { return t.channel == r.channel; });
        c.released = r;
      }
      // Rebuilt so that only releases not confirmed stay, each with the current it was fixed at.
      result->stillFixed.clear();
      for (const jobs::Released& r : back->released)
        if (!r.confirmed) result->stillFixed.push_back({r.channel, {}, r.fixedAt});
    }
  }
  PutModeBack(session, mode);
  if (options.json) {
    PrintJson(*result, mode, console);
  } else {
    PrintText(*result, session.words(), console);
  }
  ReportMode(mode, console);
  // A possibly fixed instrument returns 6 before ExitCodeWith. The mode was already reported
  // above, but it does not change this code.
  if (result->mayBeFixed()) {
    for (const auto& c : result->channels)
      if (c.released && !c.released->confirmed) console.error(c.released->words);
    for (const jobs::FixedInstrument& f : result->stillFixed) {
      const auto& c = *std::find_if(result->channels.begin(), result->channels.end(),
                                    [&f](const auto& t) { return t.channel == f.channel; });
      // Channels with a release were already printed by the loop above, so only the rest are named
      // here.
      if (!c.released) console.error(jobs::MayBeFixedWords(f.channel, f.milliamperes));
    }
    return kInstrumentMayBeFixed;
  }
  // 0 when every channel passes, else 1. A test that did not finish then replaces this with its
  // status's code.
  int code = result->allPass() ? kSuccess : kNotAsWished;
  if (!result->status.done()) {
    console.error("loop current test over " + session.words() + ": " + result->status.words);
    code = ExitCodeOf(result->status);
  }
  for (const auto& c : result->channels)
    if (c.status.kind == jobs::JobStatus::Kind::NoAnswer) code = std::max<int>(code, kNoAnswer);
  // Still replaced by 5 when the working mode may not be back.
  return ExitCodeWith(code, mode);
}

}  // namespace kv::cli
