/*
 * Wraps the forwarding links so that each frame sent is traced to the console under the exchange
 * string, which is held by reference and read at each send.
 */
#include "cli/traced_links.h"

#include "codec/hex_display.h"
#include "link/traffic_log.h"

namespace kv::cli {

std::string FrameWords(const std::string& bytes) {
  return BytesToHexText(bytes) + "\"" + PrintableText(bytes) + "\"";
}

bool TracedSerialLink::write(const std::string& bytes) {
  const bool taken = ForwardingSerialLink::write(bytes);
  // Serial frames are traced only when the inner write accepted them.
  if (taken) console_.trace("sent " + exchange_ + ": " + FrameWords(bytes));
  return taken;
}

void TracedTcpClient::sendText(const std::string& bytes) {
  sent(bytes);
  ForwardingTcpClient::sendText(bytes);
}

void TracedTcpClient::sendBuf(const std::string& bytes) {
  sent(bytes);
  ForwardingTcpClient::sendBuf(bytes);
}

void TracedTcpClient::sent(const std::string& bytes) {
  // TCP frames are traced before being forwarded, and only while connected.
  if (connected()) console_.trace("sent " + exchange_ + ": " + FrameWords(bytes));
}

}  // namespace kv::cli
