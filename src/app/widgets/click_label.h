// A label with a double-click handler (the window's invisible hot spots).
#pragma once
#include <QLabel>
#include <functional>

class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnDblClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};
