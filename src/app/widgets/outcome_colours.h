// The colours every page tells an outcome in: green when it went as wished, red when the
// operator must act.
#pragma once
#include <QColor>
#include <QPalette>
#include <QWidget>

inline const QColor kGoodColour(0x00, 0x70, 0x00);
inline const QColor kBadColour(0xB0, 0x00, 0x00);

// The widget's text in `colour`.
inline void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}
