// Recording times: ISO 8601 in UTC with milliseconds, across day, month and year ends.
#include "codec/iso_time.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(IsoTime, UtcWithMilliseconds) {
  using namespace std::chrono;
  const struct {
    sys_days day;
    milliseconds into;
    const char* text;
  } cases[] = {
      {sys_days{1970y / January / 1}, 0ms, "1970-01-01T00:00:00.000Z"},
      {sys_days{2026y / December / 12}, 9h + 5min + 3s + 42ms, "2026-12-12T09:05:03.042Z"},
      {sys_days{2024y / February / 29}, 23h + 59min + 59s + 999ms, "2024-02-29T23:59:59.999Z"},
      {sys_days{2031y / December / 31}, 24h, "2032-01-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsoUtcText(system_clock::time_point(c.day) + c.into), c.text);
  }
  // Below a millisecond is cut, not rounded.
  EXPECT_EQ(IsoUtcText(system_clock::time_point(sys_days{2026y / June / 1}) + 1999us),
            "2026-06-01T00:00:00.001Z");
}

}  // namespace
}  // namespace kv
