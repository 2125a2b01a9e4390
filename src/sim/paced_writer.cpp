#include "sim/paced_writer.h"

#include <algorithm>
#include <utility>

namespace kv::sim {

PacedWriter::PacedWriter(QObject* parent, const QElapsedTimer& clock,
                         std::function<void(const std::string&)> write)
    : QObject(parent), clock_(clock), write_(std::move(write)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { writeDue(); });
}

void PacedWriter::send(const std::string& bytes, const std::vector<double>& dueMs,
                       std::int64_t originNs) {
  for (std::size_t i = 0; i < bytes.size() && i < dueMs.size(); ++i) {
    const auto due = originNs + static_cast<std::int64_t>(dueMs[i] * 1e6);
    // A byte cannot overtake the one before it on the line.
    queue_.push_back({bytes[i], queue_.empty() ? due : std::max(due, queue_.back().dueNs)});
  }
  writeDue();
}

void PacedWriter::writeDue() {
  const std::int64_t now = clock_.nsecsElapsed();
  std::string due;
  while (!queue_.empty() && queue_.front().dueNs <= now) {
    due += queue_.front().value;
    queue_.pop_front();
  }
  if (!due.empty()) write_(due);
  if (queue_.empty()) return;
  // Whole milliseconds, rounded up: a byte is never written before it is due.
  const std::int64_t waitNs = queue_.front().dueNs - now;
  timer_.start(static_cast<int>((waitNs + 999999) / 1000000));
}

}  // namespace kv::sim
