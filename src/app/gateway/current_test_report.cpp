/*
 * Builds the loop current test section of the commissioning report and its one-line summary. The
 * section opens with fields for the outcome, end time, link, tolerance, working mode and, when
 * known, how long the control system went without data, then an explanation, then one sheet per
 * channel. Each sheet has a row per point with forced, instrument, gateway and control-system
 * currents, difference and verdict, followed by lines for an unfinished status and whether the
 * loop was released.
 */
#include "app/gateway/current_test_report.h"

#include <QList>
#include <QStringList>

#include "app/gateway/report_html.h"
#include "jobs/mode_guard.h"

namespace {

using kv::loopcheck::CurrentPoint;

// Widths of the six columns, in order.
const QList<int> kWidths = {10, 14, 14, 14, 12, 36};

QString Words(const std::string& text) { return QString::fromStdString(text); }
// A value that is not there shows as "-".
QString Ma(const std::optional<double>& value) {
  return value ? Words(kv::loopcheck::MaText(*value)) : QStringLiteral("-");
}
// An invalid time shows as "?".
QString When(const QDateTime& at) {
  return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("?");
}

QString ChannelSheet(const kv::loopcheck::ChannelCurrentTest& c, std::size_t points) {
  // The channel's verdict is judged against the count of points the test planned, not the count
  // the sheet lists.
  const QString caption = QStringLiteral("Channel %1: %2")
                              .arg(QString::number(c.channel + 1),
                                   c.passes(points) ? QStringLiteral("pass") : QStringLiteral("fail"));
  QString rows = ReportRow({QStringLiteral("Forced"), QStringLiteral("Instrument says"),
                     QStringLiteral("Gateway publishes"), QStringLiteral("Control system"),
                     QStringLiteral("Difference"), QStringLiteral("Verdict")},
                    true, kWidths);
  for (const CurrentPoint& p : c.points) {
    // The point's own words, when there are any, follow its verdict after a colon.
    const QString verdict =
        QString::fromLatin1(kv::loopcheck::PointVerdictText(p.verdict)) +
        (p.words.empty() ? QString() : QStringLiteral(": ") + Words(p.words));
    // The instrument value is rewrapped as optional<double> so Ma can format it like the others.
    rows += ReportRow({Ma(p.forced), Ma(p.instrument ? std::optional<double>(*p.instrument) : std::nullopt),
                       Ma(p.gateway), Ma(p.controlSystem), Ma(p.difference), verdict},
                      false, kWidths);
  }
  QStringList more;
  if (!c.status.done()) more << Words(c.status.words);
  // A loop with no release record was never forced, so nothing had to be given back.
  more << (c.released ? QStringLiteral("Loop: ") + Words(c.released->words)
                      : QStringLiteral("Loop: never forced"));
  for (const QString& line : more)
    rows += QStringLiteral("<tr><td colspan=\"6\">%1</td></tr>").arg(ReportEscaped(line));
  return ReportSheet(caption, 6, rows);
}

}  // namespace

QString CurrentTestSummary(const std::optional<CurrentTestRecord>& record) {
  // Summary words, then the end time in brackets, or "?" for an invalid time.
  if (!record) return QStringLiteral("none was run");
  return QStringLiteral("%1 (%2)").arg(Words(kv::loopcheck::CurrentSummaryWords(record->result)),
                                       When(record->at));
}

QString CurrentTestHtml(const std::optional<CurrentTestRecord>& record) {
  if (!record) return {};
  const kv::loopcheck::CurrentTestResult& r = record->result;
  QString html = QStringLiteral("<h3 style=\"page-break-before: always\">Loop current test</h3>");
  html += ReportField(QStringLiteral("Outcome"), Words(kv::loopcheck::CurrentSummaryWords(r)));
  html += ReportField(QStringLiteral("Ended at"), When(record->at));
  html += ReportField(QStringLiteral("Link"), record->link);
  html += ReportField(QStringLiteral("Tolerance"), Words(kv::loopcheck::MaText(r.toleranceMa)));
  html += ReportField(QStringLiteral("Working mode"), Words(kv::jobs::ModeOutcomeWords(r.mode)));
  // The row appears only when blindMs gives a value.
  if (const auto blind = r.blindMs())
    html += ReportField(QStringLiteral("Control system"), Words(kv::jobs::WithoutDataWords(*blind)));
  html += QStringLiteral(
      "<p>Each instrument's output was fixed at each point (HART command 40); the instrument "
      "says what it drives (command 2); the gateway publishes its current register after one "
      "meter round. Difference: what the gateway publishes less the point.</p>");
  for (const kv::loopcheck::ChannelCurrentTest& c : r.channels)
    html += ChannelSheet(c, r.points.size());
  return html;
}
