// A page of the window whose content is built the first time it is shown, so that a page most
// sessions never open costs start-up nothing.
#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class LazyPage : public QWidget {
 public:
  explicit LazyPage(std::function<QWidget*()> build, QWidget* parent = nullptr);

  // The content, built now if it was not yet.
  QWidget* content();
  bool built() const { return !build_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::function<QWidget*()> build_;  // emptied once built
  QPointer<QWidget> content_;
};
