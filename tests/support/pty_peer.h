// The far side of a pseudo-terminal, played by the test: the window opens the device as its
// serial port; the peer reads what the window sends, answers as its script says, pours bytes
// in, and can hang up so that the device vanishes under the window.
#pragma once
#include <QSocketNotifier>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kv::test {

class PtyPeer {
 public:
  // Gets what arrived and was not consumed yet; erases what it handled and returns the reply
  // (empty: none).
  using Script = std::function<std::string(std::string& unconsumed)>;

  explicit PtyPeer(Script script = {});
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& path() const { return path_; }
  // Everything the window wrote, in order.
  const std::string& received() const { return received_; }

  // Queues bytes; they go out as fast as the terminal takes them, while the event loop runs.
  void send(const std::string& bytes);
  std::size_t unsent() const { return out_.size() - outAt_; }

  // Lets only the window hold the device, so that hanging up is a loss for it.
  void releaseSlave();
  // Closes the peer's side: the device is gone.
  void hangUp();

 private:
  void readSome();
  void writeSome();

  Script script_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string received_;
  std::string unconsumed_;
  std::string out_;
  std::size_t outAt_ = 0;
  std::unique_ptr<QSocketNotifier> reader_;
  std::unique_ptr<QSocketNotifier> writer_;
};

// A script that answers every link check with a good reply.
PtyPeer::Script AnswerLinkChecks();

}  // namespace kv::test
