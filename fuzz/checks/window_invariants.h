// Rules the window's request cycle keeps after every event, whatever the operator did and
// whatever came in on the links: one request code (or none) with its time-out kind, the last
// chunk stored whole with its text no longer than its bytes, the receive display showing that
// chunk as the code at intake time asks, and only the window's own message texts.
#pragma once
#include <string>
#include <string_view>

#include "checks/violations.h"

namespace kv::fuzz {

// The code is one of the request codes or 0; a pending code has a time-out kind.
Violations CheckRequestRecord(int pendingRequest, int timeoutKind);

// The last chunk: RxText is the start of RxBytes; shorter only where the serial text stops; and
// longer than the serial text only as the whole of the last TCP read (`lastTcpRead`).
Violations CheckLastChunk(std::string_view rxText, std::string_view rxBytes,
                          std::string_view lastTcpRead);

// What the receive display shows for the last chunk taken in under `pendingRequest`: the hex
// text of the bytes for the byte-coded requests, the text for the others.
std::string ExpectedReceiveDisplay(int pendingRequest, std::string_view rxText,
                                   std::string_view rxBytes);

// A message box text the window may show (UTF-8): the time-out, parser, calculator, preamble
// and lost-port messages as plain boxes; conversion, serial and socket errors as error boxes.
bool IsDefinedMessage(std::string_view text, bool errorBox);

// What an operator's request leaves behind when its handler ran to the end.
struct SenderRecord {
  int pendingRequest = 0;
  int timeoutKind = 0;
  bool interval3000 = true;  // the sender sets Timer3 to 3000 ms (the HART senders keep it)
};
Violations CheckSenderRecorded(const SenderRecord& expected, int pendingRequest, int timeoutKind,
                               bool timer3Running, long long timer3Interval);

}  // namespace kv::fuzz
