// A gateway's configuration from its replies: recorded replies of every kind, replies that lack
// records, a custom meter, garbled fields and values outside their lists.
#include "gateway/config_from_replies.h"

#include <gtest/gtest.h>

#include <functional>

#include "gateway/config_compare.h"
#include "gateway/link_check_reply.h"
#include "support/config_sample.h"
#include "support/gateway_texts.h"

namespace kv::gw {
namespace {

using test::SampleConfig;

// The recorded replies that decode to exactly the sample configuration.
const std::string& kSystemReply = test::kSampleSystemReply;
const auto& kChannelReplies = test::kSampleChannelReplies;

// A full set of replies (link check, system and one per channel) that each case then cuts down.
GatewayReplies SampleReplies() {
  GatewayReplies replies;
  replies.linkCheck = test::kGoodLinkReply;
  replies.system = kSystemReply;
  for (int c = 0; c < kChannelCount; ++c) replies.channels[c] = kChannelReplies[c];
  return replies;
}

// Equality is what counts; the differences only make a failure readable.
void ExpectConfig(const GatewayConfig& actual, const GatewayConfig& expected) {
  std::string lines;
  // The two sides are labelled read and expected, so a failure message shows which side holds
  // which value.
  for (const Difference& d : CompareConfigs(actual, expected, "read", "expected")) {
    lines += d.text + "\n";
  }
  EXPECT_EQ(actual.version, expected.version);
  EXPECT_TRUE(actual == expected) << lines;
}

// Takes the configuration by value, so the caller's copy stays as it was and the changed copy is
// returned.
GatewayConfig Changed(GatewayConfig config, const std::function<void(GatewayConfig&)>& change) {
  change(config);
  return config;
}

// Complete replies must leave no setting unknown and produce no notes.
TEST(ConfigFromReplies, RecordedRepliesGiveTheWholeConfiguration) {
  const ConfigRead read = ConfigFromReplies(SampleReplies());
  ExpectConfig(read.config, SampleConfig());
  EXPECT_EQ(read.notes, ReadNotes{});
  EXPECT_EQ(UnknownSettings(read.config), std::vector<std::string>{});
}

// Each Fill function adds what its one reply holds to the same configuration and returns its own
// notes. Applied one by one, they must give what ConfigFromReplies gives from all the replies at
// once.
TEST(ConfigFromReplies, StepByStepEqualsAllAtOnce) {
  GatewayConfig config;
  EXPECT_EQ(FillFromLinkCheckReply(config, test::kGoodLinkReply), ReadNotes{});
  EXPECT_EQ(FillFromSystemReply(config, kSystemReply), ReadNotes{});
  // The channels in reverse order: none depends on another.
  for (int c = kChannelCount - 1; c >= 0; --c) {
    EXPECT_EQ(FillFromChannelReply(config, c, kChannelReplies[c]), ReadNotes{}) << c;
  }
  ExpectConfig(config, SampleConfig());
}

// Each case pairs cut replies with a function that resets, in the sample, the settings that must
// stay unknown, plus the expected notes. A setting a reply simply lacks stays unknown without a
// note. A missing reply, a missing marker or a value that cannot be taken is noted.
TEST(ConfigFromReplies, WhatAReplyDoesNotHoldStaysUnknownAndWhatItCannotGiveIsNoted) {
  // Copies the replies before applying the cut, so the set from SampleReplies is never changed.
  const auto without = [](GatewayReplies replies, const std::function<void(GatewayReplies&)>& cut) {
    cut(replies);
    return replies;
  };
  constexpr int kCustom = test::kSampleCustomChannel;
  const struct {
    const char* name;
    GatewayReplies replies;
    std::function<void(GatewayConfig&)> unknown;
    ReadNotes notes;
  } cases[] = {
      {"no replies at all",
       GatewayReplies{},
       [](GatewayConfig& c) { c = GatewayConfig{}; },
       {"version: no reply", "system: no reply", "channel 1: no reply", "channel 2: no reply",
        "channel 3: no reply", "channel 4: no reply", "channel 5: no reply", "channel 6: no reply",
        "channel 7: no reply", "channel 8: no reply"}},
      {"link check without \"QV:\"",
       without(SampleReplies(), [](GatewayReplies& r) { r.linkCheck = "QX:KV730-R 1.0"; }),
       [](GatewayConfig& c) { c.version.reset(); },
       {"version: the link check's reply holds no \"QV:\""}},
      {"system reply without its marker",
       without(SampleReplies(),
               [](GatewayReplies& r) { r.system = "BA1:41#MD:1#ADR:017#JTM:050#"; }),
       [](GatewayConfig& c) {
         // Without the QX marker nothing of the system reply is taken, so every system setting
         // resets to unknown.
         c.system = {};
         c.system.workingMode = 1;  // the custom meter's reply holds it too
       },
       {"system: the reply holds no \"QX\""}},
      {"system reply without the slave address and the polling interval",
       without(SampleReplies(), [](GatewayReplies& r) { r.system = "QX#BA1:41#MD:1#"; }),
       [](GatewayConfig& c) {
         // Absent keys are not an error: the two settings stay unknown and no note is written.
         c.system.slaveAddress.reset();
         c.system.pollingInterval.reset();
       },
       {}},
      {"channel reply without data formats and coefficients",
       without(SampleReplies(),
               [](GatewayReplies& r) { r.channels[5] = "QQ#HART5:1,1,06,7,055#"; }),
       [](GatewayConfig& c) {
         // A channel reply with only its HART record leaves formats and coefficients unknown,
         // again without a note.
         c.channels[5].dataFormats = {};
         c.channels[5].coefficients = {};
       },
       {}},
      {"custom meter without its read commands",
       without(SampleReplies(),
               [](GatewayReplies& r) {
                 // Channel replies use DFO and ZDY where the set frames use DFOT and MDBS. Without
                 // CAMD records both read commands stay unknown.
                 r.channels[kCustom] =
                     "QQ#HART2:1,0,00,4,025#DFO2:03012#XISH2:1.000,2.500,-0.50,12343"
                     "#ZDY2:8,1030,1070,2031,0000#";
               }),
       [](GatewayConfig& c) { c.channels[kCustom].customMeter.readCommands = {}; },
       {}},
      {"a reply cut inside the second read command's bytes",
       without(SampleReplies(),
               [](GatewayReplies& r) {
                 // Dropping the last five characters cuts into command 2's bytes. Only those bytes
                 // stay unknown, its other field is still taken, and no note is written.
                 const std::string& whole = kChannelReplies[kCustom];
                 r.channels[kCustom] = whole.substr(0, whole.size() - 5);
               }),
       [](GatewayConfig& c) { c.channels[kCustom].customMeter.readCommands[1].bytes.reset(); },
       {}},
      {"garbled digit in the data formats stops the decode",
       without(SampleReplies(),
               [](GatewayReplies& r) {
                 // In 10x23 the digits are taken one by one: 1 and 0 become the current and
                 // variable 1, then the x stops the decode. Variables 2 to 4 and the whole
                 // well-formed XISH record stay unknown, with one note.
                 r.channels[3] = "QQ#HART3:1,1,04,5,035#DFO3:10x23#XISH3:1.000,2.500,-0.50,12342#";
               }),
       [](GatewayConfig& c) {
         c.channels[3].dataFormats = {1, 0, std::nullopt, std::nullopt, std::nullopt};
         c.channels[3].coefficients = {};
       },
       {"channel 4: the reply's \"x\" is not a number; the settings after it were not taken"}},
      {"values outside their lists and ranges",
       without(SampleReplies(),
               [](GatewayReplies& r) {
                 // Here each bad field is noted on its own and the decode goes on. In DFO4:27230
                 // the 2 and the 7 fall outside their lists while 2, 3 and 0 are kept. In XISH4
                 // coefficients 1 and 3 are kept, while 2.5e1 and abcde are not numbers. In BA1:73
                 // the baud digit 7 and the parity digit 3 are both out of range.
                 r.system = "QX#BA1:73#MD:2#ADR:000#JTM:1A2#";
                 r.channels[4] = "QQ#HART4:2,3,14,3,04x#DFO4:27230#XISH4:1.000,2.5e1,-0.50,abcde#";
               }),
       [](GatewayConfig& c) {
         c.system = {};
         c.system.workingMode = 1;  // the custom meter's reply holds it too
         // All five HART4 fields are rejected, so the channel starts from nothing before its kept
         // formats and coefficients are set.
         c.channels[4] = {};
         c.channels[4].dataFormats = {std::nullopt, std::nullopt, 2, 3, 0};
         c.channels[4].coefficients = {"1.000", std::nullopt, "-0.50", std::nullopt};
       },
       {"RS485 Baud Rate: the reply's 7 is not one of 0..6",
        "RS485 Parity: the reply's 3 is not one of 0..2",
        "Working Mode: the reply's 2 is not one of 0..1",
        "MODBUS Slave Address: the reply's 000 is not one of 1..247",
        "Meter Polling Interval (x10 ms): the reply's \"1A2\" is not a number",
        "channel 5, Enable: the reply's 2 is not one of 0..1",
        "channel 5, Read Mode: the reply's 3 is not one of 0..1",
        "channel 5, Instrument Type: the reply's 14 is not one of 0..13",
        "channel 5, Preamble Length: the reply's 3 is not one of 4..9",
        "channel 5, Buffer Clear Time (s): the reply's \"04x\" is not a number",
        "channel 5, Format Current: the reply's 2 is not one of 0..1",
        "channel 5, Format Variable 1: the reply's 7 is not one of 0..3",
        "channel 5, Coefficient Variable 2: the reply's \"2.5e1\" is not a number",
        "channel 5, Coefficient Variable 4: the reply's \"abcde\" is not a number"}},
      {"custom meter fields outside their lists",
       without(SampleReplies(),
               [](GatewayReplies& r) {
                 // Each parsing row is four characters: command digit, two-digit start address,
                 // data-length digit. So 3030 has command 3, 1A70 has start address A7 and 2033
                 // has data length 3, each rejected, while 0000 is kept. The address bits value 2
                 // is below 3..9.
                 r.channels[kCustom] =
                     "QQ#HART2:1,0,00,4,025#ZDY2:2,3030,1A70,2033,0000#CAMD21:1<03,01 3X 00#"
                     "CAMD22:0<02,0g 11#";
               }),
       [](GatewayConfig& c) {
         ChannelConfig& channel = c.channels[kCustom];
         // This reply holds no DFO or XISH record, so formats and coefficients stay unknown
         // without a note.
         channel.dataFormats = {};
         channel.coefficients = {};
         channel.customMeter.addressBits.reset();
         channel.customMeter.parsing[0].command.reset();
         channel.customMeter.parsing[1].startAddress.reset();
         channel.customMeter.parsing[2].dataLength.reset();
         channel.customMeter.readCommands[0].bytes.reset();
         channel.customMeter.readCommands[1].bytes.reset();
       },
       {"channel 3, Address Bits: the reply's 2 is not one of 3..9",
        "channel 3, Parsing Variable 1 Command: the reply's 3 is not one of 0..2",
        "channel 3, Parsing Variable 2 Start Address: the reply's \"A7\" is not a "
        "number",
        "channel 3, Parsing Variable 3 Data Length: the reply's 3 is not one of 0..1",
        "channel 3, Read Meter Command 1 Bytes: the reply's \"01 3X 00\" is not hex bytes "
        "like \"01 03 00\"",
        "channel 3, Read Meter Command 2 Bytes: the reply's \"0g 11\" is not hex bytes like "
        "\"01 03 00\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigRead read = ConfigFromReplies(c.replies);
    // The expected result is the sample with just this case's unknown settings reset.
    ExpectConfig(read.config, Changed(SampleConfig(), c.unknown));
    EXPECT_EQ(read.notes, c.notes);
  }
}

// ZDY and CAMD records are taken only when the channel's instrument type, from the reply or
// already known, is the custom meter.
TEST(ConfigFromReplies, CustomMeterRecordsFollowTheInstrumentType) {
  constexpr int kChannel = 6;
  const std::string customRecords =
      "#ZDY6:5,1120,0000,0000,2991#MD:0#CAMD61:1<02,03 00#CAMD62:1<00,#";
  CustomMeterConfig expected;
  expected.addressBits = 5;
  // From ZDY6:5,1120,0000,0000,2991 the address bits are 5, and each row splits into command,
  // start address and data length, so 1120 is {1, 12, 0} and 2991 is {2, 99, 1}.
  expected.parsing = {{{1, 12, 0}, {0, 0, 0}, {0, 0, 0}, {2, 99, 1}}};
  // The hex text 03 00 becomes two raw bytes. CAMD62 with count 00 and nothing after the comma
  // gives an enabled command with empty bytes.
  expected.readCommands = {{{true, std::string("\x03\x00", 2)}, {true, ""}}};

  {
    SCOPED_TRACE("the type in the reply is the custom meter");
    GatewayConfig config;
    FillFromChannelReply(config, kChannel, "QQ#HART6:1,0,00,8,065" + customRecords);
    EXPECT_EQ(config.channels[kChannel].customMeter, expected);
    // The working mode belongs to the system reply; a channel reply fills it only while unknown.
    EXPECT_EQ(config.system.workingMode, 0);
    // On the second fill the working mode is already known, so it stays 1 although the reply's MD
    // record says 0.
    config.system.workingMode = 1;
    FillFromChannelReply(config, kChannel, "QQ#HART6:1,0,00,8,065" + customRecords);
    EXPECT_EQ(config.system.workingMode, 1);
  }
  {
    SCOPED_TRACE("the reply lacks the type; the one already known is the custom meter");
    GatewayConfig config;
    config.channels[kChannel].instrumentType = kCustomMeter;
    // The reply has no HART record, so the type set beforehand decides that the custom records are
    // read.
    FillFromChannelReply(config, kChannel, "QQ" + customRecords);
    EXPECT_EQ(config.channels[kChannel].customMeter, expected);
  }
  {
    SCOPED_TRACE("no type known: the custom records are not read");
    GatewayConfig config;
    // With no type known, neither the custom records nor the MD record among them are taken.
    FillFromChannelReply(config, kChannel, "QQ" + customRecords);
    EXPECT_EQ(config.channels[kChannel].customMeter, CustomMeterConfig{});
    EXPECT_FALSE(config.system.workingMode.has_value());
  }
  {
    SCOPED_TRACE("another type: what was known of the custom meter no longer applies");
    GatewayConfig config;
    config.channels[kChannel].instrumentType = kCustomMeter;
    config.channels[kChannel].customMeter = expected;
    // Type 03 in the reply replaces the custom type, and the known custom settings are cleared
    // even though custom records follow.
    FillFromChannelReply(config, kChannel, "QQ#HART6:1,0,03,8,065" + customRecords);
    EXPECT_EQ(config.channels[kChannel].instrumentType, 3);
    EXPECT_EQ(config.channels[kChannel].customMeter, CustomMeterConfig{});
  }
}

TEST(ConfigFromReplies, LinkCheckVersion) {
  // The version is the text after QV: up to a '#', the end of the reply or a control byte. valid
  // only says that QV: was found, so an empty version is nullopt yet valid. The A\x01 and B
  // literals are split because a hex escape would otherwise take the B as another hex digit.
  const struct {
    std::string reply;
    bool valid;
    std::optional<std::string> version;
  } cases[] = {
      {test::kGoodLinkReply, true, "KV730-R 1.0"},
      {"QV:V1.0-SIM#PCBSN:00000000,001#", true, "V1.0-SIM"},
      {"noise QV:2.1", true, "2.1"},
      {"QV:#", true, std::nullopt},
      {"QV:", true, std::nullopt},
      {"QV:A\x01"
       "B",
       true, "A"},
      {"Q V:1.0", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    const LinkCheckReply r = DecodeLinkCheckReply(c.reply);
    EXPECT_EQ(r.valid, c.valid);
    EXPECT_EQ(r.version, c.version);
  }
}

}  // namespace
}  // namespace kv::gw
