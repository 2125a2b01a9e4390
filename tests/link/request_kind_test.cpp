// The request kinds and time-out kinds: each kind's code and row, as one table each.
#include "link/request_kind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "link/timeout_kind.h"
#include "support/request_print.h"

namespace kv {
namespace {

// Each row ties a kind to its numeric code, its display words, the three intake flags and its
// time-out kind. For every kind, RowOf and TimeoutOf must report the same time-out.
TEST(RequestKind, EveryKindHasItsCodeAndRow) {
  const struct {
    RequestKind kind;
    int code;
    const char* words;
    bool showsHex, startsDecoder, clearsPending;
    Timeout timeout;
  } table[] = {
      {RequestKind::None, 0, "no request pending", false, false, true, Timeout::None},
      {RequestKind::HartCommand0, 100, "HART command 0", true, true, false, Timeout::Set},
      {RequestKind::HartCommand3, 103, "HART command 3", true, true, false, Timeout::Set},
      {RequestKind::HartManual, 104, "hand-typed HART frame", true, false, false, Timeout::Set},
      {RequestKind::Setting, 200, "set command", false, false, true, Timeout::Set},
      {RequestKind::LinkCheck, 201, "link check", false, true, false, Timeout::Link},
      {RequestKind::SystemQuery, 202, "system query", false, true, false, Timeout::Query},
      {RequestKind::ChannelQuery, 301, "channel query", false, true, false, Timeout::Query},
      {RequestKind::ModbusTest, 302, "MODBUS read test", true, false, false, Timeout::Link},
  };
  for (const auto& k : table) {
    SCOPED_TRACE(k.words);
    EXPECT_EQ(CodeOf(k.kind), k.code);
    const std::optional<RequestRow> row = RowOf(k.kind);
    // An ASSERT inside the loop returns from the whole test, so the dereferences below never read
    // an empty optional.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->words, k.words);
    EXPECT_EQ(row->showsHex, k.showsHex);
    EXPECT_EQ(row->startsDecoder, k.startsDecoder);
    EXPECT_EQ(row->clearsPending, k.clearsPending);
    EXPECT_EQ(row->timeout, k.timeout);
    EXPECT_EQ(TimeoutOf(k.kind), k.timeout);
  }
  // Between and around the codes there is no kind.
  for (int code : {-1, 1, 101, 102, 105, 199, 203, 300, 303, 999}) {
    // The codes sit beside or between real ones, such as 101 and 102 between 100 and 103, or 105
    // just after 104. Cast to RequestKind, each gives no row, and TimeoutOf falls back to None.
    EXPECT_FALSE(RowOf(static_cast<RequestKind>(code)).has_value()) << code;
    EXPECT_EQ(TimeoutOf(static_cast<RequestKind>(code)), Timeout::None) << code;
  }
}

// Known kinds give the same words as their row. A code with no kind gives "request " followed by
// the raw number, as 999 shows.
TEST(RequestWords, DescribeThePendingRequest) {
  const std::pair<RequestKind, const char*> cases[] = {
      {RequestKind::None, "no request pending"},
      {RequestKind::HartCommand0, "HART command 0"},
      {RequestKind::HartCommand3, "HART command 3"},
      {RequestKind::HartManual, "hand-typed HART frame"},
      {RequestKind::Setting, "set command"},
      {RequestKind::LinkCheck, "link check"},
      {RequestKind::SystemQuery, "system query"},
      {RequestKind::ChannelQuery, "channel query"},
      {RequestKind::ModbusTest, "MODBUS read test"},
      {static_cast<RequestKind>(999), "request 999"},
  };
  for (const auto& [code, words] : cases) EXPECT_EQ(DescribeRequest(code), words);
}

// Note and message are optionals, so an empty optional and an empty string are different
// expectations. Only Query sets the note to "". None, Link and codes outside 1 to 3 leave it
// unchanged.
TEST(TimeoutKind, EveryKindHasItsCodeAndRow) {
  // A default-constructed optional, named so the table reads as "leave the note as it was".
  const std::optional<std::string> unchanged;
  const struct {
    Timeout kind;
    int code;
    std::optional<std::string> note, message;
  } table[] = {
      {Timeout::None, 0, unchanged, std::nullopt},
      {Timeout::Link, 1, unchanged,
       "Connection timeout, please contact Veltrax Electronics0419-55501627!"},
      {Timeout::Query, 2, "", "parameter query timeout!"},
      {Timeout::Set, 3, "set timeout", "!"},
      {static_cast<Timeout>(4), 4, unchanged, std::nullopt},
      {static_cast<Timeout>(-1), -1, unchanged, std::nullopt},
  };
  for (const auto& k : table) {
    SCOPED_TRACE(k.code);
    EXPECT_EQ(CodeOf(k.kind), k.code);
    // RowOf for a Timeout returns a row rather than an optional, so codes 4 and -1 still yield
    // one, with both fields empty.
    const TimeoutRow row = RowOf(k.kind);
    // Each field is turned into std::optional<std::string> before comparing, so a present field is
    // compared by its contents.
    EXPECT_EQ(row.note ? std::optional<std::string>(*row.note) : std::nullopt, k.note);
    EXPECT_EQ(row.message ? std::optional<std::string>(*row.message) : std::nullopt, k.message);
  }
}

}  // namespace
}  // namespace kv
