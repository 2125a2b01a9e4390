// Errors that end an event handler; the window shows them in the standard error box.
#pragma once
#include <stdexcept>
#include <string>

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
struct CommsError : UserError {
  using UserError::UserError;
};
// Socket errors ("Asynchronous socket error %d", "No address specified", ...).
struct SocketError : UserError {
  using UserError::UserError;
};

// The text of the standard error box: a full stop is appended when the last character sorts
// after ".".
std::string ErrorBoxText(const std::string& message);

}  // namespace kv
