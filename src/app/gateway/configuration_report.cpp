/*
 * Builds the instrument configuration section of the commissioning report and its one-line
 * summary. Each ConfigurationRecord becomes one sheet: a caption with channel, tag, whether every
 * field reads back as written, and the time; a row per configure field with its value as found, as
 * left and what became of it; then lines spanning the sheet for the flag reset, an unfinished
 * status, the notes and the link. Rows, sheets and escaping come from the report_html helpers.
 */
#include "app/gateway/configuration_report.h"

#include <QList>
#include <QStringList>
#include <algorithm>

#include "app/gateway/report_html.h"

namespace {

using kv::jobs::ConfigureField;

// Widths of the four columns, in order, passed to every ReportRow.
const QList<int> kWidths = {18, 26, 26, 30};

QString Words(const std::string& text) { return QString::fromStdString(text); }
QString Words(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A write's words take precedence over the unchanged list; a field in neither gives an empty cell.
QString Outcome(const kv::jobs::InstrumentConfiguration& c, ConfigureField field) {
  for (const kv::jobs::FieldWrite& w : c.writes)
    if (w.field == field) return Words(w.words);
  if (std::find(c.unchanged.begin(), c.unchanged.end(), field) != c.unchanged.end())
    return QStringLiteral("as wanted already: not written");
  return {};
}

QString InstrumentTable(const ConfigurationRecord& record) {
  const kv::jobs::InstrumentConfiguration& c = record.configuration;
  // The caption's tag is the one as left, which is not there when the field is unknown.
  const auto tag = kv::jobs::FieldText(c.asLeft, ConfigureField::Tag);
  // One arg() call: a tag may hold a "%1" of its own.
  const QString caption =
      QStringLiteral("Channel %1%2: %3, %4")
          .arg(QString::number(c.channel + 1), tag ? QStringLiteral(", ") + Words(*tag) : QString(),
               kv::jobs::AsWished(c) ? QStringLiteral("every field reads back as written")
                                     : QStringLiteral("not as wished"),
               record.at.isValid() ? record.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                   : QStringLiteral("?"));
  // The header row, marked by true.
  QString rows = ReportRow({QStringLiteral("Field"), QStringLiteral("As found"), QStringLiteral("As left"),
                     QStringLiteral("Outcome")},
                    true, kWidths);
  for (const kv::jobs::ConfigureFieldName& f : kv::jobs::ConfigureFields()) {
    // "?" stands for a value that was not told, as the section's preamble says.
    rows += ReportRow({Words(f.label), Words(kv::jobs::FieldText(c.asFound, f.field).value_or("?")),
                       Words(kv::jobs::FieldText(c.asLeft, f.field).value_or("?")),
                       Outcome(c, f.field)},
                      false, kWidths);
  }
  QStringList more;
  if (c.flagReset) more << QStringLiteral("Configuration changed flag: ") + Words(*c.flagReset);
  // Status words only appear when the configuration did not end as done.
  if (!c.status.done()) more << Words(c.status.words);
  for (const std::string& note : c.notes) more << Words(note);
  more << QStringLiteral("Link: ") + record.link;
  for (const QString& line : more)
    rows += QStringLiteral("<tr><td colspan=\"4\">%1</td></tr>").arg(ReportEscaped(line));
  return ReportSheet(caption, 4, rows);
}

}  // namespace

QString ConfigurationSummary(const std::vector<ConfigurationRecord>& records) {
  if (records.empty()) return QStringLiteral("none");
  const auto asWished = std::count_if(records.begin(), records.end(), [](const auto& r) {
    return kv::jobs::AsWished(r.configuration);
  });
  // Three records of which two are as wished give "3 instruments: 2 as written, 1 not".
  return QStringLiteral("%1 instrument%2: %3 as written, %4 not")
      .arg(records.size())
      .arg(records.size() == 1 ? "" : "s")
      .arg(asWished)
      .arg(static_cast<qsizetype>(records.size()) - asWished);
}

QString ConfigurationHtml(const std::vector<ConfigurationRecord>& records) {
  // An empty string lets the report leave the whole section out.
  if (records.empty()) return {};
  QString html = QStringLiteral("<h3 style=\"page-break-before: always\">Instrument configuration</h3>");
  html += QStringLiteral(
      "<p>Each instrument as found before the writes and as left after them, every value read "
      "from the instrument through the gateway's \"Transparent Mode\"; \"?\": not told.</p>");
  for (const ConfigurationRecord& record : records) html += InstrumentTable(record);
  return html;
}
