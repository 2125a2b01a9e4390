// Decorators that put the links' traffic into the traffic log: everything is forwarded to the
// wrapped link, and every frame that goes out and every chunk the window takes in is appended.
// Wrapping the links is what keeps the log complete: no sender has to remember to log.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "link/forwarding_links.h"
#include "link/request_kind.h"
#include "link/traffic_log.h"

namespace kv {

// The request pending at the moment, for what is received.
using PendingSource = std::function<RequestKind()>;
// What a frame that goes out is, in words; the protocols know, this layer does not.
using FrameWords = std::function<std::string(std::string_view frame)>;

class LoggingSerialLink : public ForwardingSerialLink {
 public:
  LoggingSerialLink(SerialLink& inner, TrafficLog& log, FrameWords describeFrame)
      : ForwardingSerialLink(inner), log_(log), describeFrame_(std::move(describeFrame)) {}

  void setPendingSource(PendingSource source) { pending_ = std::move(source); }

  void open(const SerialSettings& settings) override;
  // Logged only when the link took the bytes.
  bool write(const std::string& bytes) override;

 private:
  void received(const std::string& chunk) override;
  void lineRefused(const std::string& why) override;

  TrafficLog& log_;
  FrameWords describeFrame_;
  PendingSource pending_;
  std::string portName_;
};

class LoggingTcpClient : public ForwardingTcpClient {
 public:
  LoggingTcpClient(TcpClient& inner, TrafficLog& log, FrameWords describeFrame)
      : ForwardingTcpClient(inner), log_(log), describeFrame_(std::move(describeFrame)) {}

  void setPendingSource(PendingSource source) { pending_ = std::move(source); }

  // Logged only while connected, when the bytes go out.
  void sendText(const std::string& bytes) override;
  void sendBuf(const std::string& bytes) override;
  // What the window reads is what is logged as received.
  std::string receiveText(std::size_t max) override;

 private:
  std::string linkName() const;
  void sent(const std::string& bytes);

  TrafficLog& log_;
  FrameWords describeFrame_;
  PendingSource pending_;
};

}  // namespace kv
