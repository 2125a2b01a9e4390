// The channel query and the channel set commands, read back through the window's own frame
// builders and its channel-reply decoder.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "gateway/channel_frames.h"
#include "gateway/channel_reply.h"
#include "gateway/system_frames.h"
#include "gateway/system_reply.h"
#include "sim/gateway.h"
#include "sim_test_support.h"

namespace kv::sim {
namespace {

using test::Ask;
using test::Bytes;

// What the window's channel page shows after the channel query, as one comparable value.
// Rows read "command|start|length", commands "enable|text"; -1 and "" where nothing was decoded.
struct ChannelView {
  int enable = -1, readMode = -1, type = -1, preamble = -1;
  std::string clearTime;
  std::array<int, 5> formats{-1, -1, -1, -1, -1};
  std::array<std::string, 4> coefficients;
  bool customGroup = false;
  int addressBits = -1;
  std::array<std::string, 4> rows;
  int mode = -1;
  std::array<std::string, 2> commands;
  bool operator==(const ChannelView&) const = default;
};

// Prints every field in declaration order, so a failed EXPECT_EQ on two views shows both in full;
// texts are quoted so an empty or space-padded one stays visible.
std::ostream& operator<<(std::ostream& os, const ChannelView& v) {
  os << "enable " << v.enable << " read " << v.readMode << " type " << v.type << " preamble "
     << v.preamble << " clear '" << v.clearTime << "' formats";
  for (int f : v.formats) os << ' ' << f;
  os << " coefficients";
  for (const auto& k : v.coefficients) os << " '" << k << "'";
  os << " custom " << v.customGroup << " bits " << v.addressBits << " rows";
  for (const auto& r : v.rows) os << ' ' << r;
  os << " mode " << v.mode << " commands";
  for (const auto& c : v.commands) os << " '" << c << "'";
  return os;
}

// An absent value renders as "-" rather than a number, so a row with no decoded length reads
// "1|03|-" and never matches a decoded 0.
std::string Text(const std::optional<int>& v) { return v ? std::to_string(*v) : "-"; }

// Sends the channel query through the simulated gateway, decodes the reply as the window does and
// flattens it into a ChannelView. Validity and the absence of a failure are non-fatal
// expectations, so a bad reply still yields a view of defaults that the caller's comparison then
// reports.
ChannelView QueryChannel(Gateway& gateway, int channel) {
  const std::string reply = Ask(gateway, gw::ChannelQueryFrame(channel));
  // As after a channel switch: the window shows no instrument type before the reply.
  const gw::ChannelReply r = gw::DecodeChannelReply(reply, -1);
  EXPECT_TRUE(r.valid) << reply;
  EXPECT_FALSE(r.failure.has_value()) << reply;
  ChannelView v;
  v.enable = r.enable.value_or(-1);
  v.readMode = r.readMode.value_or(-1);
  v.type = r.instrumentType.value_or(-1);
  v.preamble = r.preamble.value_or(-1);
  v.clearTime = r.bufferClearTime.value_or("");
  for (std::size_t i = 0; i < 5; ++i) v.formats[i] = r.formats[i].value_or(-1);
  for (std::size_t i = 0; i < 4; ++i) v.coefficients[i] = r.coefficients[i].value_or("");
  v.customGroup = r.customMeter.value_or(false);
  v.addressBits = r.addressBits.value_or(-1);
  for (std::size_t i = 0; i < 4; ++i) {
    // A row with none of its three parts decoded stays "", so a reply without custom records
    // equals a view whose rows were never set.
    if (!r.rows[i].command && !r.rows[i].startAddress && !r.rows[i].length) continue;
    v.rows[i] = Text(r.rows[i].command) + "|" + r.rows[i].startAddress.value_or("-") + "|" +
                Text(r.rows[i].length);
  }
  v.mode = r.workingMode.value_or(-1);
  for (std::size_t i = 0; i < 2; ++i) {
    // The same holds for the two commands: only when both enable and text are missing does the
    // slot stay "".
    if (!r.commands[i].enable && !r.commands[i].text) continue;
    v.commands[i] = Text(r.commands[i].enable) + "|" + r.commands[i].text.value_or("-");
  }
  return v;
}

// Open, read mode "first", instrument type 1, preamble 5, 10 s, IEEE 754 high word first, 1.000.
ChannelView Factory() {
  ChannelView v;
  // The clear time reads back as three digits: 10 s is "010", and the round trips below show 0 as
  // "000" and 999 as "999".
  v.enable = 1, v.readMode = 1, v.type = 1, v.preamble = 1, v.clearTime = "010";
  v.formats = {0, 0, 0, 0, 0};
  v.coefficients = {"1.000", "1.000", "1.000", "1.000"};
  return v;
}

// The factory channel once its instrument type is the custom meter: the custom records show.
ChannelView FactoryCustom() {
  ChannelView v = Factory();
  v.type = 0;
  v.customGroup = true;
  v.addressBits = 5;  // "8"
  // All-zero records of a custom meter; FactoryView lays the custom meter channel's own rows and
  // commands over these.
  v.rows = {"0|00|0", "0|00|0", "0|00|0", "0|00|0"};
  v.mode = 0;
  v.commands = {"0|", "0|"};
  return v;
}

// The channel as a new gateway has it: the factory's custom meter or the factory channel.
ChannelView FactoryView(int channel) {
  // Only kCustomMeterChannel starts as a custom meter; every other channel reads the plain factory
  // view.
  if (channel != kCustomMeterChannel) return Factory();
  ChannelView v = FactoryCustom();
  v.rows = {"1|03|0", "1|07|0", "2|03|1", "0|00|0"};
  v.commands = {"1|01 03 00", "0|21 02 00 01"};
  return v;
}

constexpr int kChannel = 2;
// Makes kChannel a custom meter (instrument type 0) while keeping the other factory basic
// settings, so the custom-record cases send it first and expect FactoryCustom plus their own
// change.
const std::string kCustomType = gw::BasicSettingsFrame({.channel = kChannel,
                                                        .enable = 1,
                                                        .readMode = 1,
                                                        .instrumentType = 0,
                                                        .preamble = 1,
                                                        .bufferClearTime = 10});

// One case: its frames go in order to a new gateway, after which kChannel must read as expected.
struct RoundTrip {
  const char* name;
  std::vector<std::string> frames;
  ChannelView expected;
};

// The view is taken by value and the change applied to that copy, so each case names only the
// fields it alters from its base view.
ChannelView Changed(ChannelView view, const std::function<void(ChannelView&)>& change) {
  change(view);
  return view;
}

TEST(SimChannelCommands, FactorySettingsAreWhatTheWindowReads) {
  Gateway gateway;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // Every channel of an untouched gateway must read exactly its factory view.
    EXPECT_EQ(QueryChannel(gateway, channel), FactoryView(channel)) << channel;
  }
}

TEST(SimChannelCommands, EverySettingReadsBackAsSet) {
  // Fourteen raw bytes for command 2; the expected text is the same bytes in upper-case hex,
  // separated by spaces.
  const std::string fourteen =
      Bytes({0x00, 0xFF, 0x82, 0x26, 0x06, 0x01, 0x02, 0x03, 0x03, 0x00, 0x21, 0x0A, 0x0D, 0x23});
  const RoundTrip cases[] = {
      {"basic settings",
       {gw::BasicSettingsFrame({.channel = kChannel,
                                .enable = 0,
                                .readMode = 0,
                                .instrumentType = 0,
                                .preamble = 5,
                                .bufferClearTime = 999})},
       Changed(FactoryCustom(),
               [](ChannelView& v) {
                 // Instrument type 0 in this frame is what makes the reply carry the custom
                 // records, hence FactoryCustom as the base.
                 v.enable = 0, v.readMode = 0, v.preamble = 5, v.clearTime = "999";
               })},
      {"basic settings at the other ends",
       {gw::BasicSettingsFrame({.channel = kChannel,
                                .enable = 1,
                                .readMode = 1,
                                .instrumentType = 13,
                                .preamble = 0,
                                .bufferClearTime = 0})},
       Changed(Factory(),
               [](ChannelView& v) { v.type = 13, v.preamble = 0, v.clearTime = "000"; })},
      {"data formats",
       {gw::DataFormatsFrame(kChannel, {1, 3, 2, 1, 0})},
       Changed(Factory(),
               [](ChannelView& v) {
                 v.formats = {1, 3, 2, 1, 0};
               })},
      {"coefficients",
       {gw::CoefficientsFrame(kChannel, {"2.5", "-1", "12345", "0.125"})},
       Changed(Factory(),
               [](ChannelView& v) {
                 // Coefficients come back as five-character texts: "2.5" reads "2.500", "-1" reads
                 // "-1.00", and "12345" already fills all five.
                 v.coefficients = {"2.500", "-1.00", "12345", "0.125"};
               })},
      {"coefficients padded as the channel reply pads them",
       {gw::CoefficientsFrame(kChannel, {" 1234", "2.5 ", " -1 ", "0.125"})},
       Changed(Factory(),
               [](ChannelView& v) {
                 // A leading-space " 1234" stays as sent, while "2.5 " and " -1 " lose their
                 // spaces and read as "2.500" and "-1.00".
                 v.coefficients = {" 1234", "2.500", "-1.00", "0.125"};
               })},
      {"coefficients as the window's filter lets them be typed",
       {gw::CoefficientsFrame(kChannel, {"1.000", "0", "99.99", "-9.5"})},
       Changed(Factory(),
               [](ChannelView& v) {
                 // "0" reads "0.000" and "-9.5" reads "-9.50"; texts already five characters long
                 // pass unchanged.
                 v.coefficients = {"1.000", "0.000", "99.99", "-9.50"};
               })},
      {"custom parsing format",
       {kCustomType,
        gw::ParsingFormatFrame(kChannel, 0, {{{1, 3, 0}, {2, 99, 1}, {0, 0, 0}, {1, 10, 1}}})},
       Changed(FactoryCustom(),
               [](ChannelView& v) {
                 v.addressBits = 0;
                 // Rows read command|start|length with the start address as two digits: 3 reads
                 // "03", 99 reads "99".
                 v.rows = {"1|03|0", "2|99|1", "0|00|0", "1|10|1"};
               })},
      {"custom command 1",
       {kCustomType, gw::CustomCommandFrame(kChannel, 1, 1, Bytes({0x01, 0x03, 0x00}))},
       Changed(FactoryCustom(), [](ChannelView& v) { v.commands[0] = "1|01 03 00"; })},
      {"custom command 2 of fourteen raw bytes",
       {kCustomType, gw::CustomCommandFrame(kChannel, 2, 0, fourteen)},
       Changed(
           FactoryCustom(),
           [](ChannelView& v) { v.commands[1] = "0|00 FF 82 26 06 01 02 03 03 00 21 0A 0D 23"; })},
      {"working mode",
       {kCustomType, gw::WorkingModeFrame(1)},
       Changed(FactoryCustom(), [](ChannelView& v) { v.mode = 1; })},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    // A new gateway per case, so no case sees the settings another one wrote.
    Gateway gateway;
    for (const std::string& frame : c.frames) {
      const std::string answer = Ask(gateway, frame);
      EXPECT_EQ(answer, "OK") << frame;
      // The "OK" answer to a set frame must not be taken for a channel reply.
      EXPECT_FALSE(gw::DecodeChannelReply(answer, 0).valid);
    }
    EXPECT_EQ(QueryChannel(gateway, kChannel), c.expected);
    // Every other channel must still read its factory view, so a set frame for kChannel changed
    // nothing elsewhere.
    for (int other = 0; other < kChannelCount; ++other) {
      if (other == kChannel) continue;
      ChannelView expected = FactoryView(other);
      // The working mode is the system's: every custom meter's reply shows it.
      if (expected.customGroup && c.expected.customGroup) expected.mode = c.expected.mode;
      EXPECT_EQ(QueryChannel(gateway, other), expected) << "channel " << other;
    }
  }
}

// The last channel gets the longest values the set frames allow: a three-digit clear time,
// five-character negative coefficients and two 14-byte commands, each byte shown as two hex digits
// plus a space.
TEST(SimChannelCommands, FullestReplyFitsTheSerialIntakeAndDecodesWhole) {
  Gateway gateway;
  const std::string fourteen(14, '\xFF');
  const int last = kChannelCount - 1;
  const std::string frames[] = {
      gw::BasicSettingsFrame({.channel = last,
                              .enable = 1,
                              .readMode = 1,
                              .instrumentType = 0,
                              .preamble = 5,
                              .bufferClearTime = 999}),
      gw::CoefficientsFrame(last, {"-9.50", "-9.50", "-9.50", "-9.50"}),
      gw::CustomCommandFrame(last, 1, 1, fourteen),
      gw::CustomCommandFrame(last, 2, 1, fourteen),
  };
  // ASSERT, so a refused setting stops the test instead of checking a reply that lacks it.
  for (const std::string& frame : frames) ASSERT_EQ(Ask(gateway, frame), "OK");
  // The window keeps only the first 255 characters of a serial chunk.
  EXPECT_LE(Ask(gateway, gw::ChannelQueryFrame(last)).size(), 255u);
  // The reply must still decode whole: both full commands and the last coefficient come through.
  const ChannelView view = QueryChannel(gateway, last);
  const std::string hex = "FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
  EXPECT_EQ(view.commands[0], "1|" + hex);
  EXPECT_EQ(view.commands[1], "1|" + hex);
  EXPECT_EQ(view.coefficients[3], "-9.50");
}

// Each request is malformed or out of range; it must be answered "ERR" and leave every channel at
// its factory view and the transparent channel at 0.
TEST(SimChannelCommands, UnknownOrMalformedCommandsAnswerErrorAndChangeNothing) {
  // Valid rows, used where the address-bits argument is tested at -1 and 7; with argument 5 one
  // field of the first row is pushed out instead: start 100 (99 was accepted above), command 3 or
  // length 2.
  const std::array<gw::ParsingRow, 4> rows{{{1, 3, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
  // Builds a basic-settings frame from positional fields with the channel defaulting to kChannel,
  // so each case moves one field out of the range the round trips accept (type 0 to 13, preamble 0
  // to 5, clear time 0 to 999).
  auto basic = [](int enable, int readMode, int type, int preamble, int clearTime,
                  int channel = kChannel) {
    return gw::BasicSettingsFrame({channel, enable, readMode, type, preamble, clearTime});
  };
  // A valid frame that the requests cut short by its last byte or extend with one more '#'.
  const std::string command = gw::CustomCommandFrame(kChannel, 1, 1, Bytes({0x01, 0x03, 0x00}));
  const std::string requests[] = {
      gw::ChannelQueryFrame(-1),
      gw::ChannelQueryFrame(8),
      "QQQ#QQ0",
      "QQQ#QQ01#",
      basic(-1, 1, 1, 1, 10),
      basic(1, 2, 1, 1, 10),
      basic(1, 1, 14, 1, 10),
      basic(1, 1, -1, 1, 10),
      basic(1, 1, 1, -1, 10),  // preamble item digit "3"
      basic(1, 1, 1, 6, 10),
      basic(1, 1, 1, 1, 1000),
      basic(1, 1, 1, 1, 10, -1),
      basic(1, 1, 1, 1, 10, 8),
      gw::DataFormatsFrame(kChannel, {2, 0, 0, 0, 0}),  // the current is always a float
      gw::DataFormatsFrame(kChannel, {0, 4, 0, 0, 0}),
      gw::DataFormatsFrame(kChannel, {0, 0, 0, 0, -1}),
      gw::CoefficientsFrame(kChannel, {"abc", "1", "1", "1"}),
      gw::CoefficientsFrame(kChannel, {"", "1", "1", "1"}),
      gw::CoefficientsFrame(kChannel, {"1", "1", "1", "123456"}),
      gw::CoefficientsFrame(kChannel, {"1e3", "1", "1", "1"}),
      gw::CoefficientsFrame(kChannel, {"+1", "1", "1", "1"}),
      gw::CoefficientsFrame(-1, {"1", "1", "1", "1"}),
      gw::CoefficientsFrame(8, {"1", "1", "1", "1"}),
      "QQS#XISH2:1,2,3#",
      "QQS#XISH2:1,2,3,4,5#",
      gw::ParsingFormatFrame(kChannel, -1, rows),
      gw::ParsingFormatFrame(kChannel, 7, rows),
      gw::ParsingFormatFrame(kChannel, 5, {{{1, 100, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}),
      gw::ParsingFormatFrame(kChannel, 5, {{{3, 3, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}),
      gw::ParsingFormatFrame(kChannel, 5, {{{1, 3, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}),
      command.substr(0, command.size() - 1),
      command + "#",
      gw::CustomCommandFrame(kChannel, 1, -1, Bytes({0x01})),
      gw::CustomCommandFrame(kChannel, 1, 1, "") + "x",
      "QQS#CAMD21:1<15,123456789012345",
      "QQS#CAMD23:1<01,x",
      "QQS#CAMD",
      gw::ChannelTestFrame(-1),
      gw::ChannelTestFrame(8),
      gw::TransparentChannelFrame(-1),
      gw::TransparentChannelFrame(8),
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(test::Hex(request));
    // A new gateway per request, so one request's effect cannot hide behind another's.
    Gateway gateway;
    EXPECT_EQ(Ask(gateway, request), "ERR");
    for (int channel = 0; channel < kChannelCount; ++channel) {
      EXPECT_EQ(QueryChannel(gateway, channel), FactoryView(channel)) << channel;
    }
    // The transparent-channel frames for -1 and 8 must not have switched the channel either.
    EXPECT_EQ(gateway.State().transparentChannel, 0);
  }
}

TEST(SimChannelCommands, ChannelTestAnswersForEveryChannel) {
  Gateway gateway;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // The channel test is answered "OK" on each channel of a new gateway.
    EXPECT_EQ(Ask(gateway, gw::ChannelTestFrame(channel)), "OK") << channel;
  }
}

}  // namespace
}  // namespace kv::sim
