/*
 * Turns a Windows error code into text: SystemErrorWords asks the system for its message, and
 * SystemErrorText appends the code.
 */
#include "link/system_error_text.h"

#include <windows.h>

#include <QString>

namespace kv {

std::string SystemErrorWords(unsigned long code) {
  wchar_t* text = nullptr;
  // ALLOCATE_BUFFER makes the system allocate the text and store its pointer through &text, hence
  // the cast; LocalFree releases it.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  QString words =
      length > 0 ? QString::fromWCharArray(text, static_cast<int>(length)).trimmed() : QString();
  if (text) ::LocalFree(text);
  return words.toStdString();
}

std::string SystemErrorText(unsigned long code) {
  const std::string words = SystemErrorWords(code);
  const std::string number = "(error " + std::to_string(code) + ")";
  // With no system words, code 50 gives just "(error 50)".
  return words.empty() ? number : words + " " + number;
}

}  // namespace kv
