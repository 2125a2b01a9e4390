/*
 * Times each event delivered through the application's notify, keeping a record of turns of 1 ms
 * or more and a running total of the time spent in outermost deliveries. Only the outermost notify
 * is timed, so nested deliveries made from inside a handler count toward their outer turn. take
 * hands back and clears the record. BeginSeries hands workNs to the heartbeat as its work clock,
 * to split a stall into the window's own work and the rest.
 */
#include "turn_timing.h"

#include <QEvent>
#include <QMetaEnum>
#include <algorithm>
#include <chrono>

#include "figures.h"

namespace kv::bench {
namespace {

// Shorter turns are no stall's cause, and keeping them all would cost the thread.
constexpr double kKeptFromMs = 1.0;

std::string What(QEvent::Type type, const QMetaObject* receiverClass, const QString& name) {
  const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
  std::string what = typeName ? typeName : "event " + std::to_string(static_cast<int>(type));
  what += std::string(" to ") + receiverClass->className();
  if (!name.isEmpty()) what += " " + name.toStdString();
  return what;
}

}  // namespace

TimedApplication::TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
  // Nested delivery: the outer turn already counts this time, and timing it here too would count
  // it twice.
  if (depth_ > 0) return QApplication::notify(receiver, event);
  // Taken before: the event may delete its receiver (a deferred delete does).
  const QEvent::Type type = event->type();
  const QMetaObject* receiverClass = receiver->metaObject();
  const QString name = receiver->objectName();
  ++depth_;
  turnStart_ = std::chrono::steady_clock::now();
  const bool done = QApplication::notify(receiver, event);
  const auto took = std::chrono::steady_clock::now() - turnStart_;
  // doneNs_ grows by every turn, however short; only the kept list is cut at 1 ms.
  doneNs_ += std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
  const double ms = std::chrono::duration<double, std::milli>(took).count();
  --depth_;
  if (ms >= kKeptFromMs) turns_.push_back({ms, What(type, receiverClass, name)});
  return done;
}

std::vector<Turn> TimedApplication::take(std::size_t most) {
  // The moved-from vector is cleared so that it is surely empty for the next series.
  std::vector<Turn> turns = std::move(turns_);
  turns_.clear();
  std::sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.ms > b.ms; });
  if (turns.size() > most) turns.resize(most);
  return turns;
}

std::int64_t TimedApplication::workNs() const {
  if (depth_ == 0) return doneNs_;
  return doneNs_ + std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now() - turnStart_)
                       .count();
}

void PrintTurns(const std::string& name, const std::vector<Turn>& turns) {
  std::string text = name + ".longest_turns:";
  for (const Turn& turn : turns) text += " " + Fixed(turn.ms) + " ms " + turn.what + ";";
  if (turns.empty()) text += " none of 1 ms or more";
  PrintNote(text);
}

}  // namespace kv::bench
