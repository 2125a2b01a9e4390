/*
 * Gives each request kind one row: its words for the traffic log, whether its reply shows as hex,
 * whether it starts the decoder, whether it clears the pending request, and its time-out kind.
 * TimeoutOf and DescribeRequest read only that row, and fall back to None and to the bare code
 * when a value has no row.
 */
#include "link/request_kind.h"

namespace kv {

std::optional<RequestRow> RowOf(RequestKind kind) {
  constexpr bool kText = false, kHex = true;
  constexpr bool kNoDecoder = false, kDecoder = true;
  constexpr bool kKeeps = false, kClears = true;
  // There is no default label, so an enumerator without a case is caught by the switch warning. An
  // int cast to RequestKind with no enumerator passes every case and falls through to the nullopt
  // below.
  switch (kind) {
    case RequestKind::None:
      return RequestRow{"no request pending", kText, kNoDecoder, kClears, Timeout::None};
    case RequestKind::HartCommand0:
      return RequestRow{"HART command 0", kHex, kDecoder, kKeeps, Timeout::Set};
    case RequestKind::HartCommand3:
      return RequestRow{"HART command 3", kHex, kDecoder, kKeeps, Timeout::Set};
    case RequestKind::HartManual:
      return RequestRow{"hand-typed HART frame", kHex, kNoDecoder, kKeeps, Timeout::Set};
    case RequestKind::Setting:
      return RequestRow{"set command", kText, kNoDecoder, kClears, Timeout::Set};
    case RequestKind::LinkCheck:
      return RequestRow{"link check", kText, kDecoder, kKeeps, Timeout::Link};
    case RequestKind::SystemQuery:
      return RequestRow{"system query", kText, kDecoder, kKeeps, Timeout::Query};
    case RequestKind::ChannelQuery:
      return RequestRow{"channel query", kText, kDecoder, kKeeps, Timeout::Query};
    case RequestKind::ModbusTest:
      return RequestRow{"MODBUS read test", kHex, kNoDecoder, kKeeps, Timeout::Link};
  }
  return std::nullopt;
}

Timeout TimeoutOf(RequestKind kind) {
  const std::optional<RequestRow> row = RowOf(kind);
  return row ? row->timeout : Timeout::None;
}

std::string DescribeRequest(RequestKind kind) {
  // A code with no row, such as 150, reads "request 150".
  if (const auto row = RowOf(kind)) return std::string(row->words);
  return "request " + std::to_string(CodeOf(kind));
}

}  // namespace kv
