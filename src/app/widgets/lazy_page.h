// A page of the window whose contents are built the first time it is shown (or asked for): pages
// most sessions never open cost start-up nothing but this holder.
#pragma once
#include <QWidget>
#include <functional>

class LazyPage : public QWidget {
 public:
  using Builder = std::function<QWidget*(QWidget* parent)>;
  explicit LazyPage(Builder build, QWidget* parent = nullptr);

  // The contents, built now if they were not yet.
  QWidget* contents();
  bool built() const { return contents_ != nullptr; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Builder build_;
  QWidget* contents_ = nullptr;
};
