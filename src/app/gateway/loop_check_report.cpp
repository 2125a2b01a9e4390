#include "app/gateway/loop_check_report.h"

#include <QList>
#include <QStringList>

#include "app/gateway/report_html.h"
#include "codec/float_text.h"
#include "jobs/instrument_summary.h"
#include "jobs/mode_guard.h"
#include "loopcheck/value_text.h"

namespace {

using kv::loopcheck::ChannelResult;
using kv::loopcheck::ValueCheck;

constexpr int kValueColumns = 6;
// Value, HART, MODBUS, difference, tolerance, result: wide enough that a number with its unit
// keeps to one line, so that a channel's height is about known.
const QList<int> kValueWidths = {12, 20, 14, 12, 14, 28};
// A page break before the third channel and every third after it: the page holding the section's
// head has room for two channels, the others for three, so that no channel's table is split.
constexpr int kChannelsOnFirstPage = 2;
constexpr int kChannelsPerPage = 3;

QString Words(const std::string& text) { return QString::fromStdString(text); }

// The tolerances as set; the values compared are written by loopcheck/value_text.h.
QString Number(double value) { return Words(kv::ShortestText(static_cast<float>(value))); }

QString WithUnit(const QString& value, const std::string& unit) {
  return unit.empty() ? value : value + QLatin1Char(' ') + Words(unit);
}

// A cell across the whole table, its name in bold.
QString WideRow(const QString& name, const QString& value) {
  return QStringLiteral("<tr><td colspan=\"%1\"><b>%2:</b> %3</td></tr>")
      .arg(kValueColumns)
      .arg(ReportEscaped(name), ReportEscaped(value));
}

QString When(const QDateTime& at, const QString& format) {
  return at.isValid() ? at.toString(format) : QStringLiteral("?");
}

QString Outcome(const ValueCheck& value) {
  const QString words = Words(value.words);
  if (value.pass)
    return words.isEmpty() ? QStringLiteral("pass") : QStringLiteral("pass: ") + words;
  if (!value.compared) return QStringLiteral("not compared: ") + words;
  return words.isEmpty() ? QStringLiteral("fail: no likely cause found")
                         : QStringLiteral("fail: ") + words;
}

QString Instrument(const ChannelResult& channel) {
  const kv::jobs::InstrumentSummary s = kv::jobs::SummaryOf(channel.instrument);
  const auto known = [](const std::string& text) {
    return text.empty() ? QStringLiteral("?") : Words(text);
  };
  return QStringLiteral(
             "tag %1, descriptor %2, manufacturer %3, device type %4, device id %5, "
             "range %6")
      .arg(known(s.tag), known(s.descriptor), known(s.manufacturer), known(s.deviceType),
           known(s.deviceId), known(s.range));
}

// One channel as one table, its caption the first row so that a page never ends between them.
QString ChannelTable(const ChannelResult& channel, bool newPage) {
  const kv::jobs::InstrumentSummary s = kv::jobs::SummaryOf(channel.instrument);
  // One arg() call: a tag may hold a "%1" of its own.
  const QString caption =
      QStringLiteral("Channel %1%2: %3")
          .arg(QString::number(channel.check.channel + 1),
               s.tag.empty() ? QString() : QStringLiteral(", ") + Words(s.tag),
               QString::fromLatin1(kv::loopcheck::VerdictText(channel.check.verdict)));
  QString rows = WideRow(QStringLiteral("Instrument"), Instrument(channel));
  if (!channel.check.values.empty()) {
    rows += ReportRow(
        {QStringLiteral("Value"), QStringLiteral("HART"), QStringLiteral("MODBUS"),
         QStringLiteral("Difference"), QStringLiteral("Tolerance"), QStringLiteral("Result")},
        true, kValueWidths);
    for (const ValueCheck& value : channel.check.values) {
      const QString difference = Words(kv::loopcheck::DifferenceText(value));
      rows += ReportRow({Words(value.name), Words(kv::loopcheck::HartText(value)),
                         Words(kv::loopcheck::ModbusText(value)), difference,
                         difference == QStringLiteral("-")
                             ? difference
                             : WithUnit(QStringLiteral("\u00b1") +
                                            Words(kv::loopcheck::ApproximateText(value.tolerance)),
                                        value.unit),
                         Outcome(value)});
    }
  }
  rows += WideRow(QStringLiteral("Verdict"), Words(channel.check.words));
  return ReportSheet(caption, kValueColumns, rows, newPage);
}

QString ToleranceWords(const kv::loopcheck::Tolerances& t) {
  return QStringLiteral("PV %1 % of span, other variables %2 % of the value, loop current %3 mA")
      .arg(Number(t.pvPercentOfSpan), Number(t.otherPercent), Number(t.loopCurrentMa));
}

}  // namespace

QString LoopCheckSummary(const std::optional<LoopCheckRecord>& record) {
  if (!record) return QStringLiteral("none was run");
  return QStringLiteral("%1 (%2)").arg(Words(kv::loopcheck::SummaryWords(record->result)),
                                       When(record->at, QStringLiteral("yyyy-MM-dd HH:mm")));
}

QString LoopCheckHtml(const std::optional<LoopCheckRecord>& record) {
  // On a page of its own: it is read and signed apart from the settings.
  QString html = QStringLiteral("<h3 style=\"page-break-before: always\">Loop check</h3>");
  if (!record) return html + QStringLiteral("<p>No loop check was run.</p>");
  const kv::loopcheck::LoopCheckResult& result = record->result;
  html += ReportField(QStringLiteral("Outcome"), Words(kv::loopcheck::SummaryWords(result)));
  html += ReportField(QStringLiteral("Ended at"),
                      When(record->at, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  html += ReportField(QStringLiteral("Link"), record->link);
  html +=
      ReportField(QStringLiteral("Working mode"), Words(kv::jobs::ModeOutcomeWords(result.mode)));
  html += ReportField(QStringLiteral("Tolerances"), ToleranceWords(result.tolerances));
  if (const auto blind = result.blindMs())
    html +=
        ReportField(QStringLiteral("Control system"), Words(kv::jobs::WithoutDataWords(*blind)));
  html += ReportField(QStringLiteral("Wait for the gateway's meter round"),
                      QStringLiteral("%1 ms").arg(result.modbusWaitMs));
  html += QStringLiteral(
      "<p>HART: the interval of the two readings, before and after the registers were read. "
      "MODBUS: the registers decoded in the channel's data format and divided by its "
      "coefficient. Difference: from the interval to the MODBUS value.</p>");
  if (result.channels.empty()) html += QStringLiteral("<p>No channel was compared.</p>");
  for (std::size_t i = 0; i < result.channels.size(); ++i) {
    const int index = static_cast<int>(i);
    html += ChannelTable(
        result.channels[i],
        index >= kChannelsOnFirstPage && (index - kChannelsOnFirstPage) % kChannelsPerPage == 0);
  }
  return html;
}

QString SignOffHtml() {
  QString rows;
  for (const QString& line : {QStringLiteral("Commissioned by"), QStringLiteral("Accepted by"),
                              QStringLiteral("Date"), QStringLiteral("Signature")})
    // The empty lines in the blank cell are the room to write.
    rows +=
        QStringLiteral("<tr><td width=\"25%\"><b>%1</b></td><td width=\"75%\"><br/><br/></td></tr>")
            .arg(ReportEscaped(line));
  // On a page of its own: after the channels it would often be split between two pages.
  return QStringLiteral(
             "<h3 style=\"page-break-before: always\">Sign-off</h3><table border=\"1\" "
             "cellspacing=\"0\" cellpadding=\"6\" "
             "width=\"60%\" style=\"border-collapse: collapse;\">%1</table>")
      .arg(rows);
}
