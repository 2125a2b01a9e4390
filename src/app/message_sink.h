// The window's modal message boxes, behind an interface so that tests record them.
#pragma once
#include <QString>

class QWidget;

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Modal box titled "KV730-R" with an OK button.
  virtual void showMessage(const QString& text) = 0;
  // The standard error box: error icon, title "KV730-R", the text as given (the caller has
  // already applied the full-stop rule).
  virtual void showError(const QString& text) = 0;
};

class QtMessageSink : public MessageSink {
 public:
  explicit QtMessageSink(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }
  void showMessage(const QString& text) override;
  void showError(const QString& text) override;

 private:
  QWidget* parent_;
};
