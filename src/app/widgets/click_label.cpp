/*
 * Runs the double-click handler when set; otherwise QLabel handles the event.
 */
#include "app/widgets/click_label.h"

#include <QMouseEvent>

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnDblClick) {
    event->accept();
    OnDblClick();
    return;
  }
  QLabel::mouseDoubleClickEvent(event);
}
