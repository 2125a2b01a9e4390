// Readable Qt texts in test failure output.
#pragma once
#include <QString>
#include <QStringList>
#include <ostream>

// Googletest uses these overloads in failure output. The quotes make leading or trailing blanks
// visible.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

// Elements are separated by ", ", e.g. {"a", "b"}.
inline void PrintTo(const QStringList& texts, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i) *os << ", ";
    PrintTo(texts[i], os);
  }
  *os << '}';
}
