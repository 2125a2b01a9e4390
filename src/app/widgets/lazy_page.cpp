#include "app/widgets/lazy_page.h"

#include <QVBoxLayout>
#include <utility>

LazyPage::LazyPage(std::function<QWidget*()> build, QWidget* parent)
    : QWidget(parent), build_(std::move(build)) {}

QWidget* LazyPage::content() {
  if (build_) {
    const auto build = std::exchange(build_, nullptr);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = build();
    layout->addWidget(content_);
    // Children added during the page's own show would otherwise appear one event later.
    content_->show();
  }
  return content_;
}

void LazyPage::showEvent(QShowEvent* event) {
  content();
  QWidget::showEvent(event);
}
