// Command 3, read by the universal table's one decoder and shown two ways: by the
// transparent-mode page (DecodeDynamicVariablesReply) and by the reply check (its fields and
// the variables taken apart). Both must tell the same variables with the same units.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bytes.h"
#include "hart/hart_reply.h"
#include "hart/reply_check.h"
#include "hart/reply_frames.h"
#include "hart/unit_table.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Hex;

constexpr LongAddress kAddress = {0xA6, 0x06, 0x01, 0x02, 0x03};

const std::string kLoopCurrent = Bytes({0x40, 0x80, 0x00, 0x00});  // 4 mA
const std::string kPv = Bytes({32, 0x42, 0xC8, 0x00, 0x00});       // 100 degrees C
const std::string kSv = Bytes({57, 0x3F, 0x8C, 0xCC, 0xCD});       // 1.1 %
const std::string kTv = Bytes({19, 0xC0, 0x20, 0x00, 0x00});       // -2.5 m3/h
const std::string kQv = Bytes({7, 0x42, 0xF6, 0xE9, 0x79});        // 123.456 bar
const std::string kAll = kLoopCurrent + kPv + kSv + kTv + kQv;

std::string Reply(const std::string& data) {
  return LongReplyFrame(kDefaultReplyPreambles, kAddress, 3, 0x00, 0x00, data);
}

struct Shown {
  int unitCode;
  const char* page;   // the page's value text; nullptr: only the unit arrived
  const char* check;  // the check's value text; nullptr: no reading
};

struct ViewCase {
  const char* name;
  std::string rx;
  std::vector<Shown> variables;  // PV first; those after them show nothing
};

const ViewCase kViewCases[] = {
    {"all four",
     Reply(kAll),
     {{32, "100", "100"},
      {57, "1.1000000", "1.1"},
      {19, "-2.5", "-2.5"},
      {7, "123.45600", "123.456"}}},
    {"PV and SV only",
     Reply(kLoopCurrent + kPv + kSv),
     {{32, "100", "100"}, {57, "1.1000000", "1.1"}}},
    {"a quiet NaN",
     Reply(kLoopCurrent + Bytes({32, 0x7F, 0xC0, 0x00, 0x00})),
     {{32, "NAN", "NAN"}}},
    {"not used",
     Reply(kLoopCurrent + kPv + Bytes({57, 0x7F, 0xA0, 0x00, 0x00}) + kTv),
     {{32, "100", "100"}, {57, "NAN", "not used"}, {19, "-2.5", "-2.5"}}},
    {"data after QV",
     Reply(kAll + Bytes({0x01, 0x02, 0x03})),
     {{32, "100", "100"},
      {57, "1.1000000", "1.1"},
      {19, "-2.5", "-2.5"},
      {7, "123.45600", "123.456"}}},
    // Five preambles and eight bytes of header before the data; the frame stops inside SV's value.
    {"cut inside SV",
     Reply(kAll).substr(0, 5 + 8 + 2 + 4 + 5 + 3),
     {{32, "100", "100"}, {57, nullptr, nullptr}}},
};

TEST(DynamicVariablesViews, PageAndCheckShowTheSameVariables) {
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.name);
    const DynamicVariablesReply page = DecodeDynamicVariablesReply(c.rx);
    const HartReplyCheck check = CheckHartReply(c.rx, 3);
    ASSERT_TRUE(page.found);
    std::size_t readings = 0;
    for (std::size_t i = 0; i < page.variables.size(); ++i) {
      SCOPED_TRACE(kDynamicVariableNames[i]);
      const DynamicVariable& shown = page.variables[i];
      if (i >= c.variables.size()) {
        EXPECT_FALSE(shown.unitItem || shown.valueText);
        continue;
      }
      const Shown& want = c.variables[i];
      EXPECT_EQ(shown.unitItem, UnitCodeToItem(static_cast<std::uint8_t>(want.unitCode)));
      EXPECT_EQ(shown.valueText, want.page ? std::optional<std::string>(want.page) : std::nullopt);
      if (!want.check) continue;
      ASSERT_LT(readings, check.variables.size());
      const VariableReading& reading = check.variables[readings++];
      EXPECT_EQ(reading.name, kDynamicVariableNames[i]);
      EXPECT_EQ(reading.value, want.check);
      EXPECT_EQ(reading.unitCode, want.unitCode);
    }
    EXPECT_EQ(check.variables.size(), readings);
  }
}

TEST(DynamicVariablesViews, AgreeOnEveryCutOfAReply) {
  const std::string full = Reply(kAll);
  for (std::size_t length = 0; length <= full.size(); ++length) {
    const std::string rx = full.substr(0, length);
    SCOPED_TRACE(Hex(rx));
    const DynamicVariablesReply page = DecodeDynamicVariablesReply(rx);
    const HartReplyCheck check = CheckHartReply(rx, 3);
    std::size_t values = 0;
    if (check.universal)
      values = std::get<DynamicVariables>(check.universal->values).variables.size();
    EXPECT_EQ(check.variables.size(), values);
    for (std::size_t i = 0; i < page.variables.size(); ++i) {
      EXPECT_EQ(page.variables[i].valueText.has_value(), i < values) << kDynamicVariableNames[i];
      if (i < check.variables.size()) {
        EXPECT_EQ(page.variables[i].unitItem, UnitCodeToItem(check.variables[i].unitCode));
      }
    }
  }
}

// The check takes each value's text from the field named for it: a field more, anywhere, or a
// reply that stopped early leaves every value with its own text.
TEST(DynamicReadings, EachValueKeepsTheTextOfItsOwnField) {
  const UniversalReply whole = *DecodeUniversalReply(3, kAll);
  const auto withAnotherField = [&](std::size_t at) {
    UniversalReply reply = whole;
    reply.fields.insert(reply.fields.begin() + static_cast<std::ptrdiff_t>(at),
                        UniversalField{"Extended device status", "none", ""});
    return reply;
  };
  const struct {
    const char* name;
    UniversalReply reply;
    std::size_t variables;
  } cases[] = {
      {"as decoded", whole, 4},
      {"a field before the loop current", withAnotherField(0), 4},
      {"a field between PV and SV", withAnotherField(2), 4},
      {"a field after QV", withAnotherField(whole.fields.size()), 4},
      {"stopped inside TV", *DecodeUniversalReply(3, kAll.substr(0, 4 + 5 + 5 + 2)), 2},
  };
  const struct {
    const char* text;
    int unitCode;
  } want[] = {{"100", 32}, {"1.1", 57}, {"-2.5", 19}, {"123.456", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DynamicReadings readings = DynamicReadingsOf(c.reply);
    EXPECT_EQ(readings.loopCurrent, "4");
    ASSERT_EQ(readings.variables.size(), c.variables);
    for (std::size_t i = 0; i < c.variables; ++i) {
      EXPECT_EQ(readings.variables[i].name, kDynamicVariableNames[i]);
      EXPECT_EQ(readings.variables[i].value, want[i].text) << kDynamicVariableNames[i];
      EXPECT_EQ(readings.variables[i].unitCode, want[i].unitCode) << kDynamicVariableNames[i];
    }
  }
}

}  // namespace
}  // namespace kv::hart
