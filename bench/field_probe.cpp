#include "field_probe.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "peer_relay.h"

namespace kv::bench {

void FieldProbe::arm(QWidget* target, std::function<bool()> shows) {
  disarm();
  ++generation_;
  target_ = target;
  shows_ = std::move(shows);
  seen_ = false;
  decodedNs_ = 0;
  paintedNs_ = 0;
  target->installEventFilter(this);
  // A scroll area paints its text in its viewport, not in itself.
  auto* area = qobject_cast<QAbstractScrollArea*>(target);
  painted_ = area != nullptr ? area->viewport() : target;
  if (painted_ != target_) painted_->installEventFilter(this);
  if (auto* edit = qobject_cast<QLineEdit*>(target))
    connections_.push_back(
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { changed(); }));
  if (auto* memo = qobject_cast<QPlainTextEdit*>(target))
    connections_.push_back(
        QObject::connect(memo, &QPlainTextEdit::textChanged, this, [this] { changed(); }));
}

void FieldProbe::disarm() {
  for (const auto& connection : connections_) QObject::disconnect(connection);
  connections_.clear();
  if (target_) target_->removeEventFilter(this);
  if (painted_) painted_->removeEventFilter(this);
  target_ = nullptr;
  painted_ = nullptr;
}

void FieldProbe::changed() {
  if (seen_ || !shows_ || !shows_()) return;
  seen_ = true;
  // Runs once the handler that set the value has returned: the decoder is done.
  // A late one from an earlier arming (a cycle that timed out) is dropped.
  QMetaObject::invokeMethod(
      this,
      [this, generation = generation_] {
        if (generation == generation_) decodedNs_ = NowNs();
      },
      Qt::QueuedConnection);
}

bool FieldProbe::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_ && event->type() == QEvent::EnabledChange) changed();
  // The value is on screen once a paint after the change has been handled; noted when the
  // paint event arrives, as the paint itself takes far below the resolution that matters.
  if (watched == painted_ && event->type() == QEvent::Paint && seen_ && paintedNs_ == 0)
    paintedNs_ = NowNs();
  return false;
}

}  // namespace kv::bench
