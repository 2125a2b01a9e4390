// A group box drawn the way the window was designed: an etched frame whose top line runs
// through the middle of the caption, so the controls inside can start right below the caption.
#pragma once
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QRegion>
#include <QStyle>

class VclGroupBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    if (!title().isEmpty()) {
      // The frame leaves a gap for the caption, whatever the background behind it.
      painter.setClipRegion(QRegion(rect()).subtracted(QRegion(caption)));
    }
    const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title().isEmpty()) return;
    painter.setClipping(false);
    style()->drawItemText(&painter, caption, Qt::AlignCenter, palette(), isEnabled(), title(),
                          QPalette::WindowText);
  }
};
