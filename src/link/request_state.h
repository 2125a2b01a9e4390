// The request that awaits its reply, and the last reply taken in.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "link/request_kind.h"
#include "link/timeout_kind.h"

namespace kv {

// The serial text keeps at most this many characters of a chunk; all bytes are kept.
constexpr std::size_t kSerialTextLimit = 255;
// A TCP intake reads at most this many bytes; what is left is taken in by the next intake.
constexpr std::size_t kTcpIntakeLimit = 65536;

struct RequestState {
  RequestKind PendingRequest = RequestKind::None;
  Timeout TimeoutKind = Timeout::None;
  std::string RxText;   // the last chunk as text (serial: first 255 characters)
  std::string RxBytes;  // every byte of the last chunk
  // The bytes that the decoders read: the first RxText.size() bytes of the last chunk.
  std::string_view received() const { return std::string_view(RxBytes).substr(0, RxText.size()); }
};

void StoreSerialChunk(RequestState& state, std::string_view chunk);
void StoreTcpText(RequestState& state, std::string_view text);

// What the intake does for the pending request, from its row.
struct IntakeAction {
  bool showHex = false;       // show BytesToHexText instead of the text
  bool startDecoder = false;  // start Timer2
  bool clearPending = false;  // set PendingRequest to 0
};
IntakeAction IntakeActionFor(RequestKind pendingRequest);

// The text the receive display shows for the last chunk under `pendingRequest`.
std::string ReceiveDisplayText(const RequestState& state, RequestKind pendingRequest);

}  // namespace kv
