// The gateway's serial side: a pseudo-terminal whose device the window opens as its serial port.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <memory>
#include <string>

#include "sim/responder.h"

namespace kv::sim {

class BurstCollector;
class PacedWriter;

class PtyEndpoint : public QObject {
 public:
  explicit PtyEndpoint(Responder& responder);
  ~PtyEndpoint() override;

  // Creates the pseudo-terminal and, when `linkPath` is not empty, a symlink to it there (a
  // stale symlink is replaced; any other file is left alone and fails the call).
  bool open(const std::string& linkPath, std::string& error);

  const std::string& devicePath() const { return device_; }

 private:
  void readAvailable();
  void write(const std::string& bytes);
  // Answers a whole request as the gateway's line settings and the port's allow
  // (sim/line_match.h).
  void onRequest(const std::string& request);
  // With --baud: the reply at the line's pace, counted from the request's first byte.
  void sendPaced(std::size_t requestSize, const std::string& reply);

  Responder& responder_;
  int master_ = -1;
  // Held open so the master side never sees a hang-up while the window has the port closed.
  int slave_ = -1;
  std::string device_;
  std::string link_;
  std::unique_ptr<QSocketNotifier> notifier_;
  BurstCollector* collector_ = nullptr;
  PacedWriter* paced_ = nullptr;  // with --baud only
  QElapsedTimer wire_;
  std::int64_t requestStartNs_ = 0;  // when the first byte of the request being collected came
};

}  // namespace kv::sim
