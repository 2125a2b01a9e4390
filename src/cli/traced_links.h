// The links as kv730r-cli uses them: every frame that goes out is written to the console's
// trace (with --verbose), under the name of the exchange it belongs to.
#pragma once
#include <string>

#include "cli/console.h"
#include "link/forwarding_links.h"

namespace kv::cli {

// The bytes in hex, then as text: 50 50 23 "PP#".
std::string FrameWords(const std::string& bytes);

class TracedSerialLink : public ForwardingSerialLink {
 public:
  TracedSerialLink(SerialLink& inner, const Console& console, const std::string& exchange)
      : ForwardingSerialLink(inner), console_(console), exchange_(exchange) {}
  bool write(const std::string& bytes) override;

 private:
  const Console& console_;
  const std::string& exchange_;  // the exchange under way
};

class TracedTcpClient : public ForwardingTcpClient {
 public:
  TracedTcpClient(TcpClient& inner, const Console& console, const std::string& exchange)
      : ForwardingTcpClient(inner), console_(console), exchange_(exchange) {}
  void sendText(const std::string& bytes) override;
  void sendBuf(const std::string& bytes) override;

 private:
  void sent(const std::string& bytes);

  const Console& console_;
  const std::string& exchange_;
};

}  // namespace kv::cli
