// check: the loop check. Each chosen channel's instrument is read over HART and compared with
// what the control system reads from the gateway's registers; the verdicts, each value compared
// and the likely cause of a mismatch. The gateway's working mode is put back afterwards, also
// after Ctrl+C or the deadline.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>
#include <string>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_watch.h"
#include "codec/float_text.h"
#include "gateway/gateway_config.h"
#include "gateway/meter_polling.h"
#include "hart/hart_frames.h"
#include "jobs/instrument_summary.h"
#include "loopcheck/loop_check_job.h"
#include "loopcheck/value_text.h"

namespace kv::cli {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The tolerances as set; the values compared are written by loopcheck/value_text.h.
std::string Number(double value) { return ShortestText(static_cast<float>(value)); }

// The three tolerances in one line, each narrowed to float by Number before it is written.
std::string ToleranceWords(const loopcheck::Tolerances& t) {
  return "PV " + Number(t.pvPercentOfSpan) + " % of span, other variables " +
         Number(t.otherPercent) + " %, loop current " + Number(t.loopCurrentMa) + " mA";
}

// One header line, then per channel a line with its 1-based number, its tag or "-" and its
// verdict, then an indented line for each compared value; values not compared are left out here
// but kept in the JSON.
void PrintText(const loopcheck::LoopCheckResult& result, const std::string& link,
               const Console& console) {
  console.out("Loop check over " + link + "; tolerances: " + ToleranceWords(result.tolerances));
  for (const loopcheck::ChannelResult& c : result.channels) {
    const jobs::InstrumentSummary summary = jobs::SummaryOf(c.instrument);
    // The check's own words, when it has any, replace the bare verdict text.
    const std::string words =
        c.check.words.empty() ? loopcheck::VerdictText(c.check.verdict) : c.check.words;
    console.out("channel " + std::to_string(c.check.channel + 1) + "  " +
                (summary.tag.empty() ? "-" : summary.tag) + "  " + words);
    for (const loopcheck::ValueCheck& v : c.check.values) {
      if (!v.compared) continue;
      std::string line = "  " + v.name + ": HART " + loopcheck::HartText(v) + ", MODBUS " +
                         loopcheck::ModbusText(v) + ", difference " + loopcheck::DifferenceText(v) +
                         " (tolerance " + loopcheck::ApproximateText(v.tolerance) + ")  " +
                         (v.pass ? "pass" : "FAIL");
      if (!v.words.empty()) line += "  " + v.words;
      console.out(line);
    }
  }
  console.out(loopcheck::SummaryWords(result));
  // The time without data is printed only when the result has one.
  if (const auto blind = result.blindMs()) console.out(jobs::WithoutDataWords(*blind));
}

// A missing value becomes JSON null rather than a missing key, so every value object has the same
// keys.
QJsonValue Optional(const std::optional<double>& value) {
  return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue Optional(const std::optional<std::int64_t>& value) {
  return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

// The same content as PrintText as one indented JSON document, with each value included whether
// compared or not, plus the summary totals and the working-mode outcome.
void PrintJson(const loopcheck::LoopCheckResult& result, const Console& console) {
  QJsonArray channels;
  for (const loopcheck::ChannelResult& c : result.channels) {
    const jobs::InstrumentSummary summary = jobs::SummaryOf(c.instrument);
    QJsonArray values;
    for (const loopcheck::ValueCheck& v : c.check.values) {
      values.append(QJsonObject{{"name", Text(v.name)},
                                {"hartLow", Optional(v.hartLow)},
                                {"hartHigh", Optional(v.hartHigh)},
                                {"unit", Text(v.unit)},
                                {"modbus", Optional(v.modbus)},
                                {"difference", v.difference},
                                {"tolerance", v.tolerance},
                                {"pass", v.pass},
                                {"compared", v.compared},
                                {"words", Text(v.words)}});
    }
    // Channels are numbered from 1, as in the text output.
    channels.append(QJsonObject{{"channel", c.check.channel + 1},
                                {"tag", Text(summary.tag)},
                                {"descriptor", Text(summary.descriptor)},
                                {"manufacturer", Text(summary.manufacturer)},
                                {"deviceType", Text(summary.deviceType)},
                                {"deviceId", Text(summary.deviceId)},
                                {"range", Text(summary.range)},
                                {"verdict", loopcheck::VerdictText(c.check.verdict)},
                                {"words", Text(c.check.words)},
                                {"values", values}});
  }
  const loopcheck::Tolerances& t = result.tolerances;
  const QJsonObject root{{"summary", Text(loopcheck::SummaryWords(result))},
                         {"passed", result.passed()},
                         {"checked", result.checked()},
                         {"tolerances", QJsonObject{{"pvPercentOfSpan", t.pvPercentOfSpan},
                                                    {"otherPercent", t.otherPercent},
                                                    {"loopCurrentMa", t.loopCurrentMa}}},
                         {"modbusWaitMs", static_cast<qint64>(result.modbusWaitMs)},
                         {"blindMs", Optional(result.blindMs())},
                         {"workingMode", Text(jobs::ModeOutcomeWords(result.mode))},
                         {"status", Text(result.status.words)},
                         {"channels", channels}};
  console.write(QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
}

// Every exchange the check may send, command 48 and the restore's second try included, and the
// longest wait for the gateway's meter round.
QDeadlineTimer CheckDeadline(const loopcheck::LoopCheckPlan& plan) {
  // Example: 10 exchanges, 2 of them channel commands, 1 additional status and kRestoreTries of 2
  // give 10 - 2 + 1 + 1 = 10 queries that may be sent twice, plus 2 commands sent once.
  const loopcheck::CheckExchanges e = loopcheck::ExchangesOf(plan);
  // A channel command goes out once; every other exchange again when it is not answered.
  const int queries =
      e.total() - e.channelCommands + e.additionalStatus + (jobs::kRestoreTries - 1);
  const qint64 wait = gw::LongestMeterRoundWaitMs();
  // The meter-round wait is added to the remaining time, and the new timer counts from now.
  return QDeadlineTimer(DeadlineFor(queries, e.channelCommands).remainingTime() + wait);
}

}  // namespace

// Link and start failures return at once; otherwise the working mode is put back first, then the
// results are printed as text or JSON, and the exit code from the checks or the status is passed
// through ExitCodeWith together with the mode outcome.
int RunCheck(const CliOptions& options, const Console& console) {
  loopcheck::LoopCheckPlan plan;
  plan.channels = options.channels;
  plan.tolerances = options.tolerances;
  // The configuration file is optional; without one, plan.settings stays as the plan's default.
  if (!options.config.isEmpty()) {
    const auto file = LoadFile(options.config, console);
    if (!file) return kUsage;
    plan.settings = file->gateway;
  }
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  std::optional<loopcheck::LoopCheckResult> result;
  {
    InterruptWatch interrupt(session);
    session.run(loopcheck::LoopCheckJob(
                    plan, session.kind(), hart::kDefaultPreambleSetting, Transactions(), nullptr,
                    [&result](const loopcheck::LoopCheckResult& r) { result = r; }),
                CheckDeadline(plan));
  }
  // No result means the job never reported back; the mode is not touched then.
  if (!result) {
    console.error("the loop check did not start");
    return kNoAnswer;
  }
  jobs::ModeOutcome& mode = result->mode;
  // The mode is put back before any output, including when the check stopped early, and ReportMode
  // below reports the mode outcome.
  PutModeBack(session, mode);
  if (options.json) {
    PrintJson(*result, console);
  } else {
    PrintText(*result, session.words(), console);
  }
  ReportMode(mode, console);
  // A check that did not finish still has its exit code combined with the mode outcome.
  if (!result->status.done()) {
    console.error("loop check over " + session.words() + ": " + result->status.words);
    return ExitCodeWith(ExitCodeOf(result->status), mode);
  }
  // kSuccess only when every check passed, otherwise kNotAsWished; either way ExitCodeWith takes
  // the working-mode outcome into account.
  return ExitCodeWith(result->allPass() ? kSuccess : kNotAsWished, mode);
}

}  // namespace kv::cli
