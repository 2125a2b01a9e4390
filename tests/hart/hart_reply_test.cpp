/*
 * Checks the decoders of HART replies: FindHartMarker finds the preamble before a given delimiter,
 * DecodeIdentityReply reads a command-0 reply and DecodeDynamicVariablesReply a command-3 reply.
 * Test frames are five preambles, the body bytes and a checksum from WithChecksum, so the marker
 * sits at index 4 and every field offset counts from there. A decoder sets found once the marker
 * is located and fills only the fields whose bytes arrived; the cut-short tests show this at every
 * length, decoding through ExactBuffer. Unit codes come back as unit-table items rather than as
 * codes.
 */
#include "hart/hart_reply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bytes.h"
#include "hart/hart_frames.h"
#include "hart/unit_table.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Hex;
using test::Preambles;

// Five preambles, so the marker (the last preamble) is at 4.
constexpr std::size_t kMarkerAt = 4;

std::string WithChecksum(std::string frame) {
  // The checksum covers everything after the marker preamble, from the delimiter on; the preambles
  // themselves are left out.
  frame.push_back(static_cast<char>(Checksum(std::string_view(frame).substr(kMarkerAt + 1))));
  return frame;
}

// The instrument's command-0 reply: manufacturer 0x26, device type 6, 5 preambles, id 01 02 03.
std::string IdentityReplyFrame() {
  // Counting from the marker at 4, the manufacturer byte 0x26 is at 12, the device type at 13, the
  // preamble count 5 at 14 and the device id 01 02 03 at 20 to 22, the offsets the cut-short test
  // checks.
  return WithChecksum(Preambles(5) + Bytes({0x06, 0x80, 0x00, 0x0E, 0x00, 0x00, 0xFE, 0x26, 0x06,
                                            0x05, 0x05, 0x01, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03}));
}

struct Variable {
  int unit;
  std::string value;  // 4 bytes, most significant first
};

const Variable kPressure{7, Bytes({0x42, 0xF6, 0xE9, 0x79})};      // bar, 123.456
const Variable kTemperature{32, Bytes({0x42, 0xC8, 0x00, 0x00})};  // degrees C, 100
const Variable kPercent{57, Bytes({0x3F, 0x8C, 0xCC, 0xCD})};      // %, 1.1
const Variable kFlow{19, Bytes({0xC0, 0x20, 0x00, 0x00})};         // m3/h, -2.5

// A command-3 reply whose byte count is `count`; all four variables are in the frame, so only
// the count decides how many are decoded.
std::string DynamicReplyFrame(int count, const std::array<Variable, 4>& variables) {
  // After the marker: delimiter 0x86 at 5, address 6 to 10, command 3 at 11, the byte count at 12,
  // two zero status bytes, four loop current bytes, then each variable as a unit byte and four
  // value bytes. That puts PV's unit at 4 + 15 = 19.
  std::string frame = Preambles(5) + Bytes({0x86, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x03, count, 0x00,
                                            0x00, 0x40, 0xA0, 0x00, 0x00});
  for (const auto& v : variables) frame += static_cast<char>(v.unit) + v.value;
  return WithChecksum(frame);
}

// 26 is the full data length: two status bytes, four loop current bytes and four variables of five
// bytes each.
std::string DefaultDynamicReply(int count = 26) {
  return DynamicReplyFrame(count, {kPressure, kTemperature, kPercent, kFlow});
}

// A copy of exactly `length` bytes on the heap, so a read past its end is caught by the
// address sanitizer instead of landing in spare string capacity.
class ExactBuffer {
 public:
  // bytes must hold at least length bytes; every caller passes a length no longer than the frame
  // it copies.
  ExactBuffer(std::string_view bytes, std::size_t length)
      : data_(std::make_unique<char[]>(length)), length_(length) {
    std::memcpy(data_.get(), bytes.data(), length);
  }
  std::string_view view() const { return {data_.get(), length_}; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t length_;
};

TEST(HartMarker, FirstPreambleFollowedByDelimiterWithThreeBytesAfterIt) {
  // A hit needs 0xFF, the given delimiter and at least three more bytes, so only positions up to
  // size - 5 are tested and five bytes is the smallest hit. With several preambles the one right
  // before the delimiter is reported, and of two markers the first wins.
  const struct {
    const char* name;
    std::string rx;
    std::uint8_t delimiter;
    std::optional<std::size_t> expected;
  } cases[] = {
      {"empty", "", 0x06, std::nullopt},
      {"four bytes", Bytes({0xFF, 0x06, 0x00, 0x00}), 0x06, std::nullopt},
      {"five bytes", Bytes({0xFF, 0x06, 0x00, 0x00, 0x00}), 0x06, 0},
      {"marker one past the last tested position", Bytes({0x00, 0xFF, 0x06, 0x00, 0x00}), 0x06,
       std::nullopt},
      {"marker at the last tested position", Bytes({0x00, 0xFF, 0x06, 0x00, 0x00, 0x00}), 0x06, 1},
      {"last of several preambles", Bytes({0xFF, 0xFF, 0xFF, 0x86, 0x00, 0x00, 0x00}), 0x86, 2},
      {"other delimiter", Bytes({0xFF, 0x86, 0x00, 0x00, 0x00}), 0x06, std::nullopt},
      {"first of two markers", Bytes({0xFF, 0x06, 0xFF, 0x06, 0x00, 0x00, 0x00}), 0x06, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindHartMarker(c.rx, c.delimiter), c.expected);
  }
}

TEST(IdentityReply, DecodesTheInstrumentIdentity) {
  const IdentityReply reply = DecodeIdentityReply(IdentityReplyFrame());
  ASSERT_TRUE(reply.found);
  EXPECT_EQ(reply.manufacturerId, 0x26);
  EXPECT_EQ(reply.deviceType, 0x06);
  EXPECT_EQ(reply.preambleCount, 5);
  ASSERT_TRUE(reply.deviceId.has_value());
  EXPECT_EQ(*reply.deviceId, (std::array<std::uint8_t, 3>{0x01, 0x02, 0x03}));
  EXPECT_EQ(DeviceIdText(*reply.deviceId), "66051");
}

TEST(IdentityReply, BytesBeforeThePreamblesDoNotDisturbTheSearch) {
  // The prefixes hold stray delimiters, a 0xFF before the other delimiter and a whole command-3
  // header, yet every decode still lands on the identity frame's marker.
  const std::string prefixes[] = {
      Bytes({0x00}),
      Bytes({0x06, 0x06, 0x80}),
      Bytes({0xFF, 0x86, 0x00, 0x0E}),  // a stray marker of the other command
      Bytes({0x86, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x03, 0x00, 0x21}),
  };
  for (const auto& prefix : prefixes) {
    SCOPED_TRACE(Hex(prefix));
    const IdentityReply reply = DecodeIdentityReply(prefix + IdentityReplyFrame());
    ASSERT_TRUE(reply.found);
    EXPECT_EQ(reply.manufacturerId, 0x26);
    EXPECT_EQ(reply.deviceType, 0x06);
    EXPECT_EQ(reply.preambleCount, 5);
    EXPECT_EQ(reply.deviceId, (std::array<std::uint8_t, 3>{0x01, 0x02, 0x03}));
  }
}

TEST(IdentityReply, NoMarkerLeavesEveryFieldEmpty) {
  // A command-3 reply carries delimiter 0x86, not 0x06, and the last entry is an identity body
  // with no preamble, so none has a marker.
  const std::string replies[] = {"", DefaultDynamicReply(), Bytes({0x06, 0x80, 0x00, 0x0E, 0x00})};
  for (const auto& rx : replies) {
    SCOPED_TRACE(Hex(rx));
    const IdentityReply reply = DecodeIdentityReply(rx);
    EXPECT_FALSE(reply.found);
    EXPECT_FALSE(reply.manufacturerId || reply.deviceType || reply.preambleCount || reply.deviceId);
  }
}

TEST(IdentityReply, DeviceIdTextIsOneUnsigned24BitNumber) {
  const struct {
    std::array<std::uint8_t, 3> id;
    const char* text;
  } cases[] = {{{0x01, 0x02, 0x03}, "66051"},
               {{0x00, 0x00, 0x00}, "0"},
               {{0x80, 0x00, 0x01}, "8388609"},
               {{0xFF, 0xFF, 0xFF}, "16777215"}};
  // The three bytes form one big-endian number: 0x010203 = 65536 + 512 + 3 = 66051, and a set top
  // bit gives 8388609, not a negative value.
  for (const auto& c : cases) EXPECT_EQ(DeviceIdText(c.id), c.text);
}

TEST(IdentityReply, ReplyCutShortSetsOnlyTheFieldsItHolds) {
  const std::string full = IdentityReplyFrame();
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    const ExactBuffer rx(full, length);
    const IdentityReply reply = DecodeIdentityReply(rx.view());
    // A field is there exactly when its last byte was received.
    const auto has = [&](std::size_t lastOffset) { return kMarkerAt + lastOffset < length; };
    // found needs the marker, the delimiter and three more bytes: 4 + 5 = 9.
    EXPECT_EQ(reply.found, length >= kMarkerAt + 5);
    EXPECT_EQ(reply.manufacturerId.has_value(), has(8));
    EXPECT_EQ(reply.deviceType.has_value(), has(9));
    EXPECT_EQ(reply.preambleCount.has_value(), has(10));
    EXPECT_EQ(reply.deviceId.has_value(), has(18));
    if (reply.manufacturerId) {
      EXPECT_EQ(*reply.manufacturerId, 0x26);
    }
    if (reply.deviceId) {
      EXPECT_EQ(DeviceIdText(*reply.deviceId), "66051");
    }
  }
}

TEST(DynamicVariablesReply, DecodesValuesAndUnits) {
  const DynamicVariablesReply reply = DecodeDynamicVariablesReply(DefaultDynamicReply());
  ASSERT_TRUE(reply.found);
  const struct {
    int item;
    const char* text;
  } expected[] = {{6, "123.45600"}, {12, "100"}, {75, "1.1000000"}, {19, "-2.5"}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "variable " << i);
    EXPECT_EQ(reply.variables[i].unitItem, expected[i].item);
    EXPECT_EQ(reply.variables[i].valueText, expected[i].text);
  }
}

TEST(DynamicVariablesReply, ByteCountDecidesHowManyFurtherVariablesAreDecoded) {
  const struct {
    int count;
    std::size_t decoded;  // PV included
  } cases[] = {{0, 1},  {2, 1},  {11, 1}, {12, 2}, {16, 2}, {17, 3},
               {21, 3}, {22, 4}, {26, 4}, {31, 4}, {255, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte count " << c.count);
    const DynamicVariablesReply reply = DecodeDynamicVariablesReply(DefaultDynamicReply(c.count));
    ASSERT_TRUE(reply.found);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(reply.variables[i].unitItem.has_value(), i < c.decoded) << "variable " << i;
      EXPECT_EQ(reply.variables[i].valueText.has_value(), i < c.decoded) << "variable " << i;
    }
  }
}

TEST(DynamicVariablesReply, ValueTextIsTheFirstNineCharactersOfTheFloatText) {
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {
      {Bytes({0x42, 0xF6, 0xE9, 0x79}), "123.45600"},
      {Bytes({0x3F, 0x8C, 0xCC, 0xCD}), "1.1000000"},
      {Bytes({0x42, 0xC8, 0x00, 0x00}), "100"},
      {Bytes({0x00, 0x00, 0x00, 0x00}), "0"},
      {Bytes({0x80, 0x00, 0x00, 0x00}), "0"},
      {Bytes({0x5F, 0x00, 0x00, 0x00}), "9.2233720"},  // 2^63 = 9.22337203685478E18
      {Bytes({0x7F, 0xC0, 0x00, 0x00}), "NAN"},
      {Bytes({0xFF, 0xC0, 0x00, 0x00}), "NAN"},
      {Bytes({0x7F, 0xA0, 0x00, 0x00}), "NAN"},  // signalling
      {Bytes({0x7F, 0x80, 0x00, 0x01}), "NAN"},  // signalling
      {Bytes({0xFF, 0xBF, 0xFF, 0xFF}), "NAN"},  // signalling, negative
      {Bytes({0x7F, 0x80, 0x00, 0x00}), "INF"},
      {Bytes({0xFF, 0x80, 0x00, 0x00}), "-INF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    // Count 11 keeps the decode to PV, whose value bytes are the case under test.
    const auto reply = DecodeDynamicVariablesReply(
        DynamicReplyFrame(11, {Variable{32, c.bytes}, kTemperature, kPercent, kFlow}));
    EXPECT_EQ(reply.variables[0].valueText, c.text);
  }
}

TEST(DynamicVariablesReply, DecimalSeparatorIsPassedThrough) {
  // The separator argument replaces the point inside the value text.
  const auto reply = DecodeDynamicVariablesReply(DefaultDynamicReply(), ',');
  EXPECT_EQ(reply.variables[0].valueText, "123,45600");
  EXPECT_EQ(reply.variables[2].valueText, "1,1000000");
}

TEST(DynamicVariablesReply, SignallingNaNDoesNotStopTheFollowingVariables) {
  const Variable hartNaN{32, Bytes({0x7F, 0xA0, 0x00, 0x00})};
  // PV and SV both carry a signalling NaN; TV and QV must still decode, value and unit alike.
  const auto reply =
      DecodeDynamicVariablesReply(DynamicReplyFrame(26, {hartNaN, hartNaN, kPercent, kFlow}));
  ASSERT_TRUE(reply.found);
  EXPECT_EQ(reply.variables[0].valueText, "NAN");
  EXPECT_EQ(reply.variables[1].valueText, "NAN");
  EXPECT_EQ(reply.variables[2].valueText, "1.1000000");
  EXPECT_EQ(reply.variables[3].valueText, "-2.5");
  EXPECT_EQ(reply.variables[3].unitItem, 19);
}

TEST(DynamicVariablesReply, UnitCodesGoThroughTheUnitTable) {
  const std::string one = Bytes({0x3F, 0x80, 0x00, 0x00});
  // 39 is not a listed unit, 75 (kg/h) has no item, 77 is metric tons per minute.
  const auto reply = DecodeDynamicVariablesReply(DynamicReplyFrame(
      26, {Variable{39, one}, Variable{75, one}, Variable{77, one}, Variable{237, one}}));
  EXPECT_EQ(reply.variables[0].unitItem, kOtherUnitItem);
  EXPECT_EQ(reply.variables[1].unitItem, kOtherUnitItem);
  // Item numbers need not match codes: code 77 gives item 55 and code 237 item 11.
  EXPECT_EQ(reply.variables[2].unitItem, 55);
  EXPECT_EQ(reply.variables[3].unitItem, 11);
}

TEST(DynamicVariablesReply, NoMarkerDecodesNothing) {
  const std::string replies[] = {"", IdentityReplyFrame(),
                                 DefaultDynamicReply().substr(kMarkerAt + 1)};
  for (const auto& rx : replies) {
    SCOPED_TRACE(Hex(rx));
    const auto reply = DecodeDynamicVariablesReply(rx);
    EXPECT_FALSE(reply.found);
    for (const auto& v : reply.variables) EXPECT_FALSE(v.unitItem || v.valueText);
  }
}

TEST(DynamicVariablesReply, ReplyCutShortSetsOnlyTheFieldsItHolds) {
  const std::string full = DefaultDynamicReply();
  const DynamicVariablesReply complete = DecodeDynamicVariablesReply(full);
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    const ExactBuffer rx(full, length);
    const DynamicVariablesReply reply = DecodeDynamicVariablesReply(rx.view());
    EXPECT_EQ(reply.found, length >= kMarkerAt + 5);
    for (std::size_t i = 0; i < 4; ++i) {
      // PV's unit is at 19 and each variable takes five bytes, so unit i sits at 19 + 5i and its
      // value ends four bytes later. For example SV's unit at 24 is present from length 25, its
      // value from 29.
      const std::size_t unitAt = kMarkerAt + 15 + 5 * i;
      const auto& v = reply.variables[i];
      EXPECT_EQ(v.unitItem.has_value(), unitAt < length) << "variable " << i;
      EXPECT_EQ(v.valueText.has_value(), unitAt + 4 < length) << "variable " << i;
      if (v.unitItem) {
        // Whatever a partial decode fills must equal the same field of the complete decode.
        EXPECT_EQ(v.unitItem, complete.variables[i].unitItem);
      }
      if (v.valueText) {
        EXPECT_EQ(v.valueText, complete.variables[i].valueText);
      }
    }
  }
}

}  // namespace
}  // namespace kv::hart
