/*
 * Implements the logging decorators. Outgoing frames are logged after the wrapped link takes them,
 * in the words of the frame callback. Incoming chunks are logged with the request pending at that
 * moment, then passed up. Serial entries carry the port name of the last successful open; TCP
 * entries carry the client's address and port.
 */
#include "link/logging_links.h"

#include "link/errors.h"
#include "link/request_kind.h"

namespace kv {

// ---- Serial -------------------------------------------------------------------------------

void LoggingSerialLink::open(const SerialSettings& settings) {
  try {
    inner_.open(settings);
  } catch (const CommsError& error) {
    // The error box keeps its fixed text; the log keeps the system's reason beside it.
    log_.append(Direction::Note, settings.portName, RequestKind::None, "port not opened",
                error.message + (error.reason.empty() ? "" : ": " + error.reason));
    throw;
  }
  // Set only after a successful open; the note of a failed open uses the requested name directly.
  portName_ = settings.portName;
}

bool LoggingSerialLink::write(const std::string& bytes) {
  const bool accepted = inner_.write(bytes);
  if (accepted)
    log_.append(Direction::Sent, portName_, RequestKind::None, describeFrame_(bytes), bytes);
  return accepted;
}

void LoggingSerialLink::received(const std::string& chunk) {
  // Asked at each chunk, since the pending request can change between chunks; with no source set
  // the chunk is logged under RequestKind::None.
  const RequestKind pending = pending_ ? pending_() : RequestKind::None;
  log_.append(Direction::Received, portName_, pending, DescribeRequest(pending), chunk);
  ForwardingSerialLink::received(chunk);
}

void LoggingSerialLink::lineRefused(const std::string& why) {
  log_.append(Direction::Note, portName_, RequestKind::None, "line not switched", why);
  ForwardingSerialLink::lineRefused(why);
}

// ---- TCP ------------------------------------------------------------------------------------

std::string LoggingTcpClient::linkName() const {
  // Read from the wrapped client each time, so a changed address or port shows in later entries.
  return inner_.address() + ":" + std::to_string(inner_.port());
}

void LoggingTcpClient::sent(const std::string& bytes) {
  log_.append(Direction::Sent, linkName(), RequestKind::None, describeFrame_(bytes), bytes);
}

void LoggingTcpClient::sendText(const std::string& bytes) {
  // A send on a link that is not connected does nothing, so nothing is logged either.
  const bool live = inner_.connected() && !bytes.empty();
  inner_.sendText(bytes);
  if (live) sent(bytes);
}

void LoggingTcpClient::sendBuf(const std::string& bytes) {
  const bool live = inner_.connected() && !bytes.empty();
  inner_.sendBuf(bytes);
  if (live) sent(bytes);
}

std::string LoggingTcpClient::receiveText(std::size_t max) {
  std::string text = inner_.receiveText(max);
  if (!text.empty()) {
    const RequestKind pending = pending_ ? pending_() : RequestKind::None;
    log_.append(Direction::Received, linkName(), pending, DescribeRequest(pending), text);
  }
  return text;
}

}  // namespace kv
