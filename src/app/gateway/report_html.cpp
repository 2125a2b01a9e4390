/*
 * Builds the report's HTML pieces as strings. Every text a caller passes in goes through
 * ReportEscaped, so a note or value holding "<" or "&" prints as written and is not read as
 * markup. ReportSheet puts its caption row in the same table, ahead of the rows it is given.
 */
#include "app/gateway/report_html.h"

QString ReportEscaped(const QString& text) { return text.toHtmlEscaped(); }

QString ReportRow(const QStringList& cells, bool header, const QList<int>& widths) {
  const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
  QString row = QStringLiteral("<tr>");
  for (qsizetype i = 0; i < cells.size(); ++i) {
    // A cell past the end of `widths` gets no width attribute. With widths {14} and nine cells,
    // only the first cell is sized.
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

QString ReportSheet(const QString& caption, int columns, const QString& rows, bool newPage) {
  const QString head = QStringLiteral("<tr><th colspan=\"%1\" align=\"left\">%2</th></tr>")
                           .arg(columns)
                           .arg(ReportEscaped(caption));
  // The empty paragraph carries the page break, so the table itself never needs one.
  return QStringLiteral(
             "<p%1></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\" "
             "style=\"border-collapse: collapse;\">%2</table>")
      .arg(newPage ? QStringLiteral(" style=\"page-break-before: always\"") : QString(),
           head + rows);
}
