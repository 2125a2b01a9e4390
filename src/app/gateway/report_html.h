// The pieces of HTML the commissioning report is written in: text escaped, a table row, a
// sheet of rows under a caption, a heading, a named field.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

QString ReportEscaped(const QString& text);
// A row of cells; with `widths`, each cell's share of the table in percent.
QString ReportRow(const QStringList& cells, bool header = false, const QList<int>& widths = {});
QString ReportHeading(const QString& text);
// A table of the whole width with its own caption row first, so that a page never ends between
// them; `newPage` starts it on a page of its own.
QString ReportSheet(const QString& caption, int columns, const QString& rows, bool newPage = false);
// "<b>Link:</b> Serial Port COM4 ...<br/>"
QString ReportField(const QString& name, const QString& value);
