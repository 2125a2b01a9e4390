/*
 * Pure checks of the window's request state, each adding one line per broken rule instead of
 * stopping. The request code must be 0 or one of a fixed set, and a pending code needs a time-out
 * kind. The last chunk's text must be the start of its bytes. The receive display is derived from
 * the code. Message texts match exactly or by a fixed head and tail. A sender's record is compared
 * field by field with what it should leave behind.
 */
#include "checks/window_invariants.h"

#include <array>

#include "codec/hex_display.h"
#include "codec/hex_text_parser.h"
#include "codec/ieee754_calculator.h"
#include "codec/integer_text.h"
#include "hart/hart_frames.h"
#include "link/errors.h"
#include "link/request_state.h"

namespace kv::fuzz {

namespace {

// The codes PendingRequest may hold, 0 meaning no request pending.
constexpr std::array<int, 9> kCodes = {0, 100, 103, 104, 200, 201, 202, 301, 302};

bool StartsWith(std::string_view text, std::string_view head) {
  // substr clamps to the text's size, so a head longer than the text compares unequal instead of
  // throwing.
  return text.substr(0, head.size()) == head;
}
bool EndsWith(std::string_view text, std::string_view tail) {
  // The size test comes first, because a tail longer than the text would make the start position
  // wrap around.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}
std::string Num(long long value) { return std::to_string(value); }

// The standard error box of a conversion: "'<text>' is not a valid integer value" boxed.
bool IsConversionError(std::string_view text) {
  constexpr std::string_view kTail = "' is not a valid integer value";
  // rfind splits at the last occurrence, so quoted text that itself contains the tail still yields
  // the whole quoted part: "'a' is not a valid integer value" gives end 2 and the text "a".
  const std::size_t end = text.rfind(kTail);
  if (!StartsWith(text, "'") || end == std::string_view::npos) return false;
  // The box is rebuilt from the quoted text and compared whole, so any other wording around the
  // quotes fails.
  return text == ErrorBoxText(InvalidIntegerMessage(text.substr(1, end - 1)));
}

bool IsSocketError(std::string_view text) {
  constexpr std::string_view kHead = "Asynchronous socket error ";
  if (!StartsWith(text, kHead)) return false;
  std::string_view number = text.substr(kHead.size());
  // An optional final period and one leading minus sign are stripped, and at least one digit must
  // remain: "-10054." passes, "x1" and "-" fail.
  if (EndsWith(number, ".")) number.remove_suffix(1);
  if (StartsWith(number, "-")) number.remove_prefix(1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  // The text must equal ErrorBoxText of itself with any final period cut off.
  return text ==
         ErrorBoxText(std::string(text.substr(0, text.size() - (EndsWith(text, ".") ? 1 : 0))));
}

}  // namespace

Violations CheckRequestRecord(int pendingRequest, int timeoutKind) {
  Violations v;
  bool known = false;
  for (int code : kCodes) known = known || code == pendingRequest;
  Expect(v, known, "PendingRequest " + Num(pendingRequest) + " is no request code");
  Expect(v, timeoutKind >= 0 && timeoutKind <= 3, "TimeoutKind " + Num(timeoutKind));
  // A pending code needs a nonzero kind, but a kind may remain set with no request pending.
  Expect(v, pendingRequest == 0 || timeoutKind != 0,
         "request " + Num(pendingRequest) + " pending without a time-out kind");
  return v;
}

Violations CheckLastChunk(std::string_view rxText, std::string_view rxBytes,
                          std::string_view lastTcpRead) {
  Violations v;
  Expect(v, rxText.size() <= rxBytes.size(),
         "RxText has " + Num(static_cast<long long>(rxText.size())) + " characters, RxBytes " +
             Num(static_cast<long long>(rxBytes.size())) + " bytes");
  Expect(v, rxBytes.substr(0, rxText.size()) == rxText, "RxText is not the start of RxBytes");
  // A text shorter than its bytes is allowed only when it stopped exactly at kSerialTextLimit.
  if (rxText.size() < rxBytes.size()) {
    Expect(v, rxText.size() == kSerialTextLimit,
           "RxText stops at " + Num(static_cast<long long>(rxText.size())) +
               " characters of the chunk");
  }
  if (rxText.size() > kSerialTextLimit) {
    // A text past the serial limit must be the whole last TCP read, in both fields.
    Expect(v, rxText == lastTcpRead && rxBytes == lastTcpRead,
           "a text over the serial limit that is not the last TCP read");
  }
  return v;
}

std::string ExpectedReceiveDisplay(int pendingRequest, std::string_view rxText,
                                   std::string_view rxBytes) {
  switch (pendingRequest) {
    case 100:
    case 103:
    case 104:
    // For these codes, the hex text of the bytes covering the text's length is shown: text "AB"
    // with bytes "AB\x01" under 100 shows the hex of "AB" only.
    case 302: return BytesToHexText(rxBytes.substr(0, rxText.size()));
    default: return std::string(rxText);
  }
}

bool IsDefinedMessage(std::string_view text, bool errorBox) {
  // The two sets are disjoint, so a valid text shown in the wrong kind of box fails.
  if (errorBox) {
    return IsConversionError(text) || IsSocketError(text) ||
           text == "Can't change value while socket is active." ||
           text == "No address specified." || text == "This serial port already opened." ||
           text == "Error opening serial port.";
  }
  const std::string fixed[] = {
      "Connection timeout, please contact Veltrax Electronics0419-55501627!",
      "parameter query timeout!",
      "!",
      HexTextMessage(HexTextError::NoSpace),
      HexTextMessage(HexTextError::BadDigit),
      CalculatorMessage(CalculatorError::NoSpaces),
      CalculatorMessage(CalculatorError::IllegalCharacters),
      hart::PreambleSettingMessage(),
  };
  for (const std::string& message : fixed)
    if (text == message) return true;
  // Anything may stand between this head and tail.
  return StartsWith(text, "The serial port ") &&
         EndsWith(text, "\nOpen it again once the device is back.");
}

Violations CheckSenderRecorded(const SenderRecord& expected, int pendingRequest, int timeoutKind,
                               bool timer3Running, long long timer3Interval) {
  Violations v;
  Expect(v, pendingRequest == expected.pendingRequest,
         "PendingRequest " + Num(pendingRequest) + " after its sender, expected " +
             Num(expected.pendingRequest));
  Expect(v, timeoutKind == expected.timeoutKind,
         "TimeoutKind " + Num(timeoutKind) + " after its sender, expected " +
             Num(expected.timeoutKind));
  Expect(v, timer3Running, "the reply time-out does not run after a request");
  // The interval is checked only for senders that set 3000 ms; for the others, any interval
  // passes.
  Expect(v, !expected.interval3000 || timer3Interval == 3000,
         "the reply time-out is " + Num(timer3Interval) + " ms after a sender that sets 3000 ms");
  return v;
}

}  // namespace kv::fuzz
