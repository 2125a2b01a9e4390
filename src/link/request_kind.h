// The requests that await a reply, under the codes the window has always recorded, and what
// each asks of the reply intake and the traffic log. One row per kind: a new kind is one
// enumerator and one row, and a kind without its row does not compile (-Werror=switch).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "link/timeout_kind.h"

namespace kv {

enum class RequestKind : int {
  None = 0,
  HartCommand0 = 100,
  HartCommand3 = 103,
  HartManual = 104,
  Setting = 200,
  LinkCheck = 201,
  SystemQuery = 202,
  ChannelQuery = 301,
  ModbusTest = 302,
};

struct RequestRow {
  std::string_view words;  // in the traffic log: "system query", "HART command 3", ...
  bool showsHex;           // the reply is shown as hex text, not as text
  bool startsDecoder;      // the intake starts Timer2, whose tick decodes the reply
  bool clearsPending;      // the intake sets the pending request back to None
  Timeout timeout;         // the time-out kind its sender records
};

// The row of `kind`; none for a code outside the table (the intake takes such a reply in like
// a setting's).
std::optional<RequestRow> RowOf(RequestKind kind);

constexpr int CodeOf(RequestKind kind) { return static_cast<int>(kind); }

// The row's time-out kind; None for a code outside the table.
Timeout TimeoutOf(RequestKind kind);

// The row's words; "request <code>" for a code outside the table.
std::string DescribeRequest(RequestKind kind);

}  // namespace kv
