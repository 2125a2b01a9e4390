// The time-out kinds: which message the reply time-out shows, under the codes the window has
// always recorded. One row per kind; a kind without its row does not compile (-Werror=switch).
#pragma once
#include <optional>
#include <string_view>

namespace kv {

enum class Timeout : int { None = 0, Link = 1, Query = 2, Set = 3 };

struct TimeoutRow {
  std::optional<std::string_view> note;     // the time-out note's new caption; unset: it stays
  std::optional<std::string_view> message;  // the message box; unset: none
};

// The row of `kind`; a code outside the table shows nothing, like None.
TimeoutRow RowOf(Timeout kind);

constexpr int CodeOf(Timeout kind) { return static_cast<int>(kind); }

}  // namespace kv
