/*
 * Decodes the picture from its resource on the first show, then clears the path so later shows
 * keep the pixmap.
 */
#include "app/widgets/lazy_picture.h"

#include <QPixmap>

LazyPicture::LazyPicture(const QString& resource, QWidget* parent)
    : QLabel(parent), resource_(resource) {}

void LazyPicture::showEvent(QShowEvent* event) {
  if (!resource_.isEmpty()) {
    setPixmap(QPixmap(resource_));
    resource_.clear();
  }
  QLabel::showEvent(event);
}
