// Cuts a byte stream into requests: a request is what arrives before a short silence.
#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>

namespace kv::sim {

class BurstCollector : public QObject {
 public:
  static constexpr int kSilenceMs = 30;
  // A stream that never pauses is still answered, in requests of this size.
  static constexpr std::size_t kMaxRequestBytes = 4096;

  // `silenceMs`: the silence that ends a request; below kSilenceMs it is timed precisely.
  BurstCollector(QObject* parent, std::function<void(std::string)> onRequest,
                 int silenceMs = kSilenceMs);

  void add(std::string_view bytes);
  // Whether a request has begun and not yet ended.
  bool collecting() const { return !pending_.empty(); }

 private:
  void finish();

  QTimer silence_;
  std::string pending_;
  std::function<void(std::string)> onRequest_;
};

}  // namespace kv::sim
