#include "app/widgets/lazy_page.h"

#include <QVBoxLayout>
#include <utility>

LazyPage::LazyPage(Builder build, QWidget* parent) : QWidget(parent), build_(std::move(build)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

QWidget* LazyPage::contents() {
  if (!contents_) {
    contents_ = build_(this);
    layout()->addWidget(contents_);
    contents_->show();  // at once: a layout shows a widget added to a shown parent only later
  }
  return contents_;
}

void LazyPage::showEvent(QShowEvent* event) {
  contents();
  QWidget::showEvent(event);
}
