// Watches the control a reply's decoder fills: notes when the decoder's handler has returned
// with the control showing the decoded value, and when the control was next painted with it.
#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv::bench {

class FieldProbe : public QObject {
 public:
  // `shows` tells whether the control shows a decoded value. Text edits are followed by their
  // text signal, every control by its enabled state.
  void arm(QWidget* target, std::function<bool()> shows);
  void disarm();

  bool decoded() const { return decodedNs_ != 0; }
  bool painted() const { return paintedNs_ != 0; }
  std::int64_t decodedNs() const { return decodedNs_; }
  std::int64_t paintedNs() const { return paintedNs_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void changed();

  QPointer<QWidget> target_;
  QPointer<QWidget> painted_;  // the widget whose paint shows the value
  std::function<bool()> shows_;
  std::vector<QMetaObject::Connection> connections_;
  bool seen_ = false;
  std::uint64_t generation_ = 0;  // counts armings
  std::int64_t decodedNs_ = 0;
  std::int64_t paintedNs_ = 0;
};

}  // namespace kv::bench
