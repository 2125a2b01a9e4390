/*
 * Shows the sink's messages and errors as modal boxes titled kTitle over the parent window, each
 * waiting for OK.
 */
#include <QMessageBox>

#include "app/message_sink.h"

namespace {

const QString kTitle = QStringLiteral("KV730-R");

void ShowModal(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, kTitle, text, QMessageBox::Ok, parent);
  // exec() blocks until the box closes, so the caller goes on only after the operator answers.
  box.exec();
}

}  // namespace

void QtMessageSink::showMessage(const QString& text) {
  ShowModal(parent_, QMessageBox::NoIcon, text);
}

void QtMessageSink::showError(const QString& text) {
  ShowModal(parent_, QMessageBox::Critical, text);
}
