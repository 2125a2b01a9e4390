/*
 * Passes each typed character through the handler, then hands QLineEdit the original key, nothing,
 * or a copy carrying only the kept characters.
 */
#include "app/widgets/filtered_edit.h"

#include <QKeyEvent>

void FilteredEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  if (!OnKeyPress || typed.isEmpty()) {
    // Keys without a character (arrows, Home, ...) are not filtered.
    QLineEdit::keyPressEvent(event);
    return;
  }
  QString kept;
  for (QChar ch : typed) {
    OnKeyPress(ch);
    if (!ch.isNull()) kept.append(ch);
  }
  // Every character discarded: the key is accepted and goes nowhere.
  if (kept.isEmpty()) {
    event->accept();
    return;
  }
  if (kept == typed) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Part kept: same key, modifiers and repeat count, but with the kept text, e.g. typed "a1" with
  // '1' nulled becomes "a".
  QKeyEvent changed(event->type(), event->key(), event->modifiers(), kept, event->isAutoRepeat(),
                    static_cast<quint16>(event->count()));
  QLineEdit::keyPressEvent(&changed);
  event->setAccepted(changed.isAccepted());
}
