// The developer log of one category, switched on and captured while the capture lives.
#pragma once
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kv::test {

class LogCapture {
 public:
  explicit LogCapture(const char* category) : category_(category) {
    current() = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
    QLoggingCategory::setFilterRules(category_ + ".debug=true");
  }
  ~LogCapture() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines;  // the messages of the category, in order

 private:
  static LogCapture*& current() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static void handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
    LogCapture* capture = current();
    if (capture && context.category && capture->category_ == context.category)
      capture->lines.push_back(text);
  }

  QString category_;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace kv::test
