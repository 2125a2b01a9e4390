#include "app/gateway/report_builder.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <memory>

#include "app/gateway/channel_table_model.h"
#include "app/gateway/setting_cells.h"
#include "gateway/setting_lists.h"

namespace {

constexpr int kPointSize = 8;
constexpr int kResolution = 300;  // dots per inch of the PDF's page
constexpr qreal kMarginMm = 12;

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

QString Row(const QStringList& cells, bool header = false) {
  const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
  QString row = QStringLiteral("<tr>");
  for (const QString& cell : cells) row += QStringLiteral("<%1>%2</%1>").arg(tag, Escaped(cell));
  return row + QStringLiteral("</tr>");
}

QString Table(const QString& rows) {
  return QStringLiteral(
             "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
             "style=\"border-collapse: collapse;\">%1</table>")
      .arg(rows);
}

QString Heading(const QString& text) { return QStringLiteral("<h3>%1</h3>").arg(Escaped(text)); }

QString Field(const QString& name, const QString& value) {
  return QStringLiteral("<b>%1:</b> %2<br/>").arg(Escaped(name), Escaped(value));
}

// The channels side by side: a row per setting, a column per channel, the registers first.
QString ChannelRows(kv::gw::GatewayConfig& config, const std::vector<SettingCell>& cells) {
  QStringList header = {QStringLiteral("Channel")};
  for (int c = 0; c < kv::gw::kChannelCount; ++c) header << QString::number(c + 1);
  QString rows = Row(header, true);
  QStringList registers = {QStringLiteral("Registers")};
  for (int c = 0; c < kv::gw::kChannelCount; ++c) registers << RegisterRange(c);
  rows += Row(registers);
  std::vector<const SettingCell*> firstChannel;
  for (const SettingCell& cell : cells)
    if (cell.channel == 0) firstChannel.push_back(&cell);
  const std::size_t perChannel = firstChannel.size();
  const std::size_t first = static_cast<std::size_t>(firstChannel.front() - cells.data());
  for (std::size_t k = 0; k < perChannel; ++k) {
    QStringList row = {SettingWords(firstChannel[k]->key)};
    for (std::size_t c = 0; c < static_cast<std::size_t>(kv::gw::kChannelCount); ++c) {
      const SettingCell& cell = cells[first + c * perChannel + k];
      row << (Applies(config, cell) ? CellText(cell) : QString());
    }
    rows += Row(row);
  }
  return rows;
}

}  // namespace

QString ReportHtml(const ReportContent& content) {
  kv::gw::GatewayConfig config = content.config;
  const std::vector<SettingCell> cells = SettingCells(config);

  QString html = QStringLiteral("<html><body>");
  html += QStringLiteral("<h2>KV730-R commissioning report</h2>");
  html += Field(QStringLiteral("Date and time"),
                content.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  html += Field(QStringLiteral("Link"), content.link);
  html += Field(QStringLiteral("Gateway version"), content.gatewayVersion);
  html += Field(QStringLiteral("Settings"), content.configurationSource);

  html += Heading(QStringLiteral("System settings"));
  QString system = Row({QStringLiteral("Setting"), QStringLiteral("Value")}, true);
  for (const SettingCell& cell : cells)
    if (cell.channel < 0) system += Row({SettingWords(cell.key), CellText(cell)});
  html += Table(system);

  html += Heading(QStringLiteral("Channels"));
  html += QStringLiteral(
      "<p>\"?\": not known. A custom meter's settings are left blank for "
      "another instrument type.</p>");
  html += Table(ChannelRows(config, cells));

  html += Heading(QStringLiteral("Last apply and verify"));
  if (content.applyOutcome.isEmpty()) {
    html += QStringLiteral("<p>Nothing was applied.</p>");
  } else {
    html += Field(QStringLiteral("Outcome"), content.applyOutcome);
    html += Field(QStringLiteral("At"),
                  content.appliedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!content.applyDetails.isEmpty()) {
      html += QStringLiteral("<ul>");
      for (const QString& line : content.applyDetails)
        html += QStringLiteral("<li>%1</li>").arg(Escaped(line));
      html += QStringLiteral("</ul>");
    }
  }

  html += Heading(QStringLiteral("Notes"));
  html += QStringLiteral("<p>%1</p>")
              .arg(Escaped(content.notes).replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
  return html + QStringLiteral("</body></html>");
}

QString WriteReportPdf(const QString& path, const ReportContent& content) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  {
    // The writer finishes the PDF when it goes, before the file is committed.
    QPdfWriter writer(&file);
    writer.setTitle(QStringLiteral("KV730-R commissioning report"));
    writer.setCreator(QStringLiteral("KV730-R"));
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    QTextDocument document;
    QFont font = document.defaultFont();
    font.setPointSize(kPointSize);
    document.setDefaultFont(font);
    document.setHtml(ReportHtml(content));
    document.print(&writer);
  }
  if (!file.commit()) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  return {};
}
