// Writes a reply to the pseudo-terminal byte by byte at the times the serial line would deliver
// them (sim/wire_pace.h): each wake-up writes every byte that is due, then sleeps until the
// next one is.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kv::sim {

class PacedWriter : public QObject {
 public:
  // `clock` runs for the endpoint's life; due times are taken on it.
  PacedWriter(QObject* parent, const QElapsedTimer& clock,
              std::function<void(const std::string&)> write);

  // Byte i of `bytes` is due `dueMs[i]` ms after `originNs` on the clock. A reply still going
  // out when the next is sent keeps its place before it.
  void send(const std::string& bytes, const std::vector<double>& dueMs, std::int64_t originNs);

 private:
  struct Byte {
    char value;
    std::int64_t dueNs;
  };
  void writeDue();

  const QElapsedTimer& clock_;
  std::function<void(const std::string&)> write_;
  std::deque<Byte> queue_;
  QTimer timer_;
};

}  // namespace kv::sim
