// Command 9's device variable codes as typed: 1 to 8 codes 0..255, commas between, blanks allowed.
#include "hart/variable_codes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kv::hart {
namespace {

// A nullopt case means the whole text is refused; no partial bytes come back.
TEST(VariableCodes, TypedCodesBecomeRequestBytes) {
  const struct {
    const char* typed;
    std::optional<std::string> bytes;
  } cases[] = {
      {"0,1,2,3", std::string("\x00\x01\x02\x03", 4)},
      {" 246 , 245", std::string("\xF6\xF5")},
      {"255", std::string("\xFF")},
      {"0,1,2,3,4,5,6,7", std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8)},
      {"0,1,2,3,4,5,6,7,8", std::nullopt},  // nine
      {"256", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {"1,,2", std::nullopt},
      {"1,", std::nullopt},
      {"0x10", std::nullopt},
      {"1 2", std::nullopt},
  };
  // Blanks around a comma pass, but blanks between digits, as in "1 2", do not. Empty items, a
  // trailing comma, hex, negatives, values over 255 and a ninth code are all refused.
  for (const auto& c : cases) EXPECT_EQ(ParseVariableCodes(c.typed), c.bytes) << c.typed;
}

}  // namespace
}  // namespace kv::hart
