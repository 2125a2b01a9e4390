// Errors that end an event handler; the window shows them in the standard error box.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace kv {

struct UserError : std::runtime_error {
  explicit UserError(const std::string& text) : std::runtime_error(text), message(text) {}
  // The whole text: what() stops at a NUL byte, and a garbled reply may put one in a message.
  std::string message;
};
// "'%s' is not a valid integer value".
struct ConversionError : UserError {
  using UserError::UserError;
};
// Serial open errors ("Error opening serial port", "This serial port already opened", ...).
// The error box shows `message` only; `reason` keeps the system's own words for why the device
// did not open ("Permission denied"), for the traffic log and the command-line tool.
struct CommsError : UserError {
  explicit CommsError(const std::string& text, std::string why = {}, bool denied = false)
      : UserError(text), reason(std::move(why)), permissionDenied(denied) {}
  std::string reason;
  bool permissionDenied = false;  // the account may not open the device
};
// Socket errors ("Asynchronous socket error %d", "No address specified", ...).
struct SocketError : UserError {
  using UserError::UserError;
};

// The text of the standard error box: a full stop is appended when the last character sorts
// after ".".
std::string ErrorBoxText(const std::string& message);

}  // namespace kv
