#include "link/request_state.h"

#include "codec/hex_display.h"

namespace kv {

void StoreSerialChunk(RequestState& state, std::string_view chunk) {
  state.RxText.assign(chunk.substr(0, kSerialTextLimit));
  state.RxBytes.assign(chunk);
}

void StoreTcpText(RequestState& state, std::string_view text) {
  state.RxText.assign(text);
  state.RxBytes.assign(text);
}

IntakeAction IntakeActionFor(int pendingRequest) {
  switch (pendingRequest) {
    case request::kLinkCheck:
    case request::kSystemQuery:
    case request::kChannelQuery:
      return {.showHex = false, .startDecoder = true, .clearPending = false};
    case request::kHartCommand0:
    case request::kHartCommand3:
      return {.showHex = true, .startDecoder = true, .clearPending = false};
    case request::kHartManual:
    case request::kModbusTest:
      return {.showHex = true, .startDecoder = false, .clearPending = false};
    default:  // setting commands, and a reply while nothing is pending
      return {.showHex = false, .startDecoder = false, .clearPending = true};
  }
}

std::string ReceiveDisplayText(const RequestState& state, int pendingRequest) {
  if (IntakeActionFor(pendingRequest).showHex) return BytesToHexText(state.received());
  return state.RxText;
}

}  // namespace kv
