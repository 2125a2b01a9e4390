#include "app/gateway/report_builder.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include "app/gateway/channel_table_model.h"
#include "app/gateway/configuration_report.h"
#include "app/gateway/current_test_report.h"
#include "app/gateway/loop_check_report.h"
#include "app/gateway/report_html.h"
#include "app/gateway/setting_cells.h"
#include "gateway/setting_lists.h"

namespace {

constexpr int kPointSize = 8;
constexpr int kResolution = 300;        // dots per inch of the PDF's page
constexpr int kNameColumnPercent = 14;  // of a table as wide as the page
constexpr int kWideTablePointSize = 7;

// `fullWidth`: as wide as the page, in a smaller type so that eight channels fit side by side.
QString Table(const QString& rows, bool fullWidth = false) {
  return QStringLiteral(
             "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"%1 "
             "style=\"border-collapse: collapse;%2\">%3</table>")
      .arg(fullWidth ? QStringLiteral(" width=\"100%\"") : QString(),
           fullWidth ? QStringLiteral(" font-size: %1pt;").arg(kWideTablePointSize) : QString(),
           rows);
}

// The cells of one channel, in file order.
std::vector<const SettingCell*> ChannelCells(const std::vector<SettingCell>& cells, int channel) {
  std::vector<const SettingCell*> of;
  for (const SettingCell& cell : cells)
    if (cell.channel == channel) of.push_back(&cell);
  return of;
}

// The eight channels side by side, a row per setting and the registers first. A custom meter's
// settings follow in a table of their own for each custom meter: they would leave most of this
// one blank.
QString ChannelTable(const std::vector<SettingCell>& cells) {
  QList<int> widths = {kNameColumnPercent};
  QStringList header = {QStringLiteral("Channel")};
  QStringList registers = {QStringLiteral("Registers")};
  std::vector<std::vector<const SettingCell*>> channels;
  for (int c = 0; c < kv::gw::kChannelCount; ++c) {
    widths << (100 - kNameColumnPercent) / kv::gw::kChannelCount;
    header << QString::number(c + 1);
    registers << RegisterRange(c);
    channels.push_back(ChannelCells(cells, c));
  }
  QString rows = ReportRow(header, true, widths) + ReportRow(registers);
  for (std::size_t k = 0; k < channels[0].size(); ++k) {
    if (IsCustomMeterSetting(*channels[0][k])) continue;
    QStringList row = {SettingWords(channels[0][k]->key)};
    for (const auto& channel : channels) row << CellText(*channel[k]);
    rows += ReportRow(row);
  }
  return Table(rows, true);
}

QString CustomMeters(const kv::gw::GatewayConfig& config, const std::vector<SettingCell>& cells) {
  QString html;
  for (int c = 0; c < kv::gw::kChannelCount; ++c) {
    if (config.channels[static_cast<std::size_t>(c)].instrumentType != kv::gw::kCustomMeter)
      continue;
    // The caption is the table's first row, so that a page never ends between the two.
    QString rows = QStringLiteral("<tr><th colspan=\"2\">Channel %1</th></tr>").arg(c + 1);
    for (const SettingCell* cell : ChannelCells(cells, c))
      if (IsCustomMeterSetting(*cell))
        rows += ReportRow({SettingWords(cell->key), CellText(*cell)});
    html += QStringLiteral("<p></p>") + Table(rows);
  }
  // On a page of their own, where two of them fit whole.
  if (!html.isEmpty())
    html = QStringLiteral("<h3 style=\"page-break-before: always\">Custom meters</h3>") + html;
  return html;
}

}  // namespace

QString ReportHtml(const ReportContent& content) {
  kv::gw::GatewayConfig config = content.config;
  const std::vector<SettingCell> cells = SettingCells(config);

  QString html = QStringLiteral("<html><body>");
  html += QStringLiteral("<h2>KV730-R commissioning report</h2>");
  html += ReportField(QStringLiteral("Date and time"),
                      content.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  html += ReportField(QStringLiteral("Link"), content.link);
  html += ReportField(QStringLiteral("Gateway version"), content.gatewayVersion);
  html += ReportField(QStringLiteral("Settings"), content.configurationSource);
  html += ReportField(QStringLiteral("Loop check"), LoopCheckSummary(content.loopCheck));
  html += ReportField(QStringLiteral("Instruments configured"),
                      ConfigurationSummary(content.configurations));
  html += ReportField(QStringLiteral("Loop current test"), CurrentTestSummary(content.currentTest));

  // Who, where and the outcome first; the settings it is about after them.
  html += ReportHeading(QStringLiteral("Notes"));
  html +=
      QStringLiteral("<p>%1</p>")
          .arg(ReportEscaped(content.notes).replace(QLatin1Char('\n'), QStringLiteral("<br/>")));
  html += ReportHeading(QStringLiteral("Last apply and verify"));
  if (content.applyOutcome.isEmpty()) {
    html += QStringLiteral("<p>Nothing was applied.</p>");
  } else {
    html += ReportField(QStringLiteral("Outcome"), content.applyOutcome);
    html += ReportField(QStringLiteral("At"),
                        content.appliedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!content.applyDetails.isEmpty()) {
      html += QStringLiteral("<ul>");
      for (const QString& line : content.applyDetails)
        html += QStringLiteral("<li>%1</li>").arg(ReportEscaped(line));
      html += QStringLiteral("</ul>");
    }
  }

  html += ReportHeading(QStringLiteral("System settings"));
  QString system = ReportRow({QStringLiteral("Setting"), QStringLiteral("Value")}, true);
  for (const SettingCell& cell : cells)
    if (cell.channel < 0) system += ReportRow({SettingWords(cell.key), CellText(cell)});
  html += Table(system);

  // The channels on a page of their own: their table would otherwise start at a page's foot.
  html += QStringLiteral("<h3 style=\"page-break-before: always\">Channels</h3>");
  html += QStringLiteral(
      "<p>\"?\": not known. Registers: MODBUS holding registers, the current "
      "and variables 1 to 4, two registers each.</p>");
  html += ChannelTable(cells);
  html += CustomMeters(config, cells);
  html += ConfigurationHtml(content.configurations);
  html += LoopCheckHtml(content.loopCheck);
  html += CurrentTestHtml(content.currentTest);
  html += SignOffHtml();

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
    // No margins of the page's own: the document keeps 2 cm from its edges when it prints.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(),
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
