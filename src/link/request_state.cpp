/*
 * Stores the last reply into RequestState and decides, from the pending request's row, how the
 * intake treats it and what the receive display shows.
 */
#include "link/request_state.h"

#include "codec/hex_display.h"

namespace kv {

void StoreSerialChunk(RequestState& state, std::string_view chunk) {
  // RxText is cut to kSerialTextLimit characters while RxBytes keeps everything, so for a 300-byte
  // chunk received() yields only the first 255 bytes.
  state.RxText.assign(chunk.substr(0, kSerialTextLimit));
  state.RxBytes.assign(chunk);
}

void StoreTcpText(RequestState& state, std::string_view text) {
  state.RxText.assign(text);
  state.RxBytes.assign(text);
}

IntakeAction IntakeActionFor(RequestKind pendingRequest) {
  const std::optional<RequestRow> row = RowOf(pendingRequest);
  // A code outside the table is taken in like a setting's reply.
  if (!row) return {.showHex = false, .startDecoder = false, .clearPending = true};
  return {.showHex = row->showsHex,
          .startDecoder = row->startsDecoder,
          .clearPending = row->clearsPending};
}

std::string ReceiveDisplayText(const RequestState& state, RequestKind pendingRequest) {
  if (IntakeActionFor(pendingRequest).showHex) return BytesToHexText(state.received());
  return state.RxText;
}

}  // namespace kv
