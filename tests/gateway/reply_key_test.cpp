/*
 * Checks FindReplyKey, which returns the first index in a reply where a key pattern fits whole, or
 * nullopt. A '?' in the pattern matches any one byte, even a zero byte or the colon, but that byte
 * must exist. Every other character must match exactly, case included.
 */
#include "gateway/reply_key.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::gw {
namespace {

// After a failed partial match the search moves on: in CAMCAMD01: the try at index 0 fails at
// index 3, and the key then fits from index 3 with '?' on the 0.
TEST(FindReplyKey, FindsTheFirstPositionWhereTheWholePatternFits) {
  const struct {
    const char* name;
    std::string reply;
    const char* pattern;
    std::optional<std::size_t> position;
  } cases[] = {
      {"exact key", "xxBA1:31", "BA1:", 2},
      {"key at start", "MD:1", "MD:", 0},
      {"letter before the key", "XMD:1", "MD:", 1},
      {"first occurrence", "aMD:1MD:0", "MD:", 1},
      {"overlapping marker", "QQQ", "QQ", 0},
      {"unexamined position, any character", "..HART7:", "HART?:", 2},
      {"unexamined position holds a zero byte", std::string("HART\0:", 6), "HART?:", 0},
      {"unexamined position holds the colon", "HART::", "HART?:", 0},
      {"fits exactly at the end", "xHART3", "HART?", 1},
      {"unexamined position past the end", "xHART", "HART?", std::nullopt},
      {"last exact character missing", "HART3", "HART?:", std::nullopt},
      {"exact character differs", "DFOT0:01230", "DFO?:", std::nullopt},
      {"only a prefix of the key", "xxBA1", "BA1:", std::nullopt},
      {"case matters", "qx", "QX", std::nullopt},
      {"empty reply", "", "QX", std::nullopt},
      {"pattern longer than reply", "QX", "QXQX", std::nullopt},
      {"search restarts after a partial match", "CAMCAMD01:", "CAMD?1:", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindReplyKey(c.reply, c.pattern), c.position);
  }
}

}  // namespace
}  // namespace kv::gw
