// The status bytes inside the replies of commands 9 and 48 in words.
#include "hart/status_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::hart {
namespace {

using Texts = std::vector<std::string>;

// Bits are named from bit 0 up, 0x09 being bits 0 and 3; bits 6 and 7 have no name and come out as
// "bit 6" and "bit 7".
TEST(StatusWords, ExtendedDeviceStatusOneTextPerBitLowestFirst) {
  EXPECT_EQ(ExtendedDeviceStatusTexts(0x00), Texts{});
  EXPECT_EQ(ExtendedDeviceStatusTexts(0x09), (Texts{"maintenance required", "failure"}));
  EXPECT_EQ(ExtendedDeviceStatusTexts(0xFF),
            (Texts{"maintenance required", "device variable alert", "critical power failure",
                   "failure", "out of specification", "function check", "bit 6", "bit 7"}));
}

// The first argument picks a status byte; bytes 0 to 3 have names per bit and byte 4 none, so each
// set bit there reads "bit N", as do unnamed bits elsewhere, such as bit 7 of byte 1.
TEST(StatusWords, StandardizedStatusBytesOfCommand48) {
  const struct {
    int which;
    int status;
    Texts texts;
  } cases[] = {
      {0, 0x00, {}},
      {0,
       0xFF,
       {"simulation active", "non-volatile memory defect", "volatile memory defect",
        "watchdog reset executed", "power supply conditions out of range",
        "environmental conditions out of range", "electronic defect",
        "device configuration locked"}},
      {0, 0x41, {"simulation active", "electronic defect"}},
      {1, 0x03, {"status simulation active", "discrete variable simulation active"}},
      {1, 0x84, {"event notification overflow", "bit 7"}},
      {2, 0x12, {"duplicate master detected", "stale data notice"}},
      {3, 0x11, {"capacity denied", "radio failure"}},
      {4, 0x05, {"bit 0", "bit 2"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StandardizedStatusTexts(c.which, static_cast<std::uint8_t>(c.status)), c.texts)
        << c.which << " " << c.status;
}

// 0x81 sets bits 0 and 7, named channel 1 and channel 8.
TEST(StatusWords, AnalogChannelsCountFromOne) {
  EXPECT_EQ(AnalogChannelTexts(0x00), Texts{});
  EXPECT_EQ(AnalogChannelTexts(0x81), (Texts{"channel 1", "channel 8"}));
}

// The top two bits give the quality (00 bad, 01 poor accuracy, 10 fixed, 11 good), the next two
// the limit (00 not, 01 low, 10 high, 11 constant), bit 3 adds more status available, and the low
// three bits show as family status only when not zero; 0x38 is 00, 11 and bit 3.
TEST(StatusWords, DeviceVariableStatusQualityLimitsAndMore) {
  const struct {
    int status;
    const char* text;
  } cases[] = {
      {0xC0, "good, not limited"},
      {0x00, "bad, not limited"},
      {0x50, "poor accuracy, low limited"},
      {0xA0, "fixed, high limited"},
      {0x38, "bad, constant, more status available"},
      {0xC5, "good, not limited, family status 5"},
      {0xFF, "good, constant, more status available, family status 7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeviceVariableStatusText(static_cast<std::uint8_t>(c.status)), c.text) << c.status;
}

TEST(StatusWords, JoinedOrNone) {
  EXPECT_EQ(JoinedOrNone({}), "none");
  EXPECT_EQ(JoinedOrNone({"a"}), "a");
  EXPECT_EQ(JoinedOrNone({"a", "b c"}), "a, b c");
}

}  // namespace
}  // namespace kv::hart
