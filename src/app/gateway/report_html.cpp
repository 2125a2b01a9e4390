#include "app/gateway/report_html.h"

QString ReportEscaped(const QString& text) { return text.toHtmlEscaped(); }

QString ReportRow(const QStringList& cells, bool header, const QList<int>& widths) {
  const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
  QString row = QStringLiteral("<tr>");
  for (qsizetype i = 0; i < cells.size(); ++i) {
    const QString width =
        i < widths.size() ? QStringLiteral(" width=\"%1%\"").arg(widths[i]) : QString();
    row += QStringLiteral("<%1%2>%3</%1>").arg(tag, width, ReportEscaped(cells[i]));
  }
  return row + QStringLiteral("</tr>");
}

QString ReportHeading(const QString& text) {
  return QStringLiteral("<h3>%1</h3>").arg(ReportEscaped(text));
}

QString ReportField(const QString& name, const QString& value) {
  return QStringLiteral("<b>%1:</b> %2<br/>").arg(ReportEscaped(name), ReportEscaped(value));
}
