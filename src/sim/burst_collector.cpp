/*
 * Gathers incoming bytes until the single-shot silence timer fires, then hands the whole burst to
 * the callback. Each add restarts the timer, so a request ends only after silenceMs with no new
 * bytes.
 */
#include "sim/burst_collector.h"

#include <utility>

namespace kv::sim {

BurstCollector::BurstCollector(QObject* parent, std::function<void(std::string)> onRequest,
                               int silenceMs)
    : QObject(parent), onRequest_(std::move(onRequest)) {
  silence_.setSingleShot(true);
  silence_.setInterval(silenceMs);
  if (silenceMs < kSilenceMs) silence_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&silence_, &QTimer::timeout, this, [this] { finish(); });
}

void BurstCollector::add(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), kMaxRequestBytes - pending_.size());
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    // A full buffer ends the request at once, so a stream that never pauses is cut into pieces of
    // kMaxRequestBytes.
    if (pending_.size() == kMaxRequestBytes) finish();
  }
  if (!pending_.empty()) silence_.start();
}

void BurstCollector::finish() {
  silence_.stop();
  std::string request = std::exchange(pending_, {});
  if (!request.empty()) onRequest_(std::move(request));
}

}  // namespace kv::sim
