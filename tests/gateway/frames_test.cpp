/*
 * Checks each system and channel frame builder against the exact frame it must produce, in one
 * named table run case by case. The inputs are the values the window holds at start-up, the
 * unselected value kNone, and values too large or negative for the digits a field has room for.
 * The table thus fixes how each builder writes every such value.
 */
#include <gtest/gtest.h>

#include "codec/hex_display.h"
#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "support/hex_bytes.h"

namespace kv::gw {
namespace {

// Values the window holds right after start-up.
constexpr int kNone = -1;
constexpr int kFirstChannel = 0;     // ComboBox41
constexpr int kTransparentMode = 0;  // ComboBox7
constexpr int kBaud9600 = 3;         // ComboBox8
constexpr int kParityNone = 0;       // ComboBox9
constexpr int kCustomMeter = 0;      // ComboBox17
constexpr int kAddressBits8 = 5;     // ComboBox15
constexpr int kInspector001 = 1;     // JIANZHI
// Coefficients are text and are sent as typed, so these defaults appear unchanged in the frame.
const std::array<std::string, 4> kDefaultCoefficients = {"1.000", "1.000", "1.000", "1.000"};

using kv::test::Bytes;

// Digits are written as '0' plus the digit with no range check. Values past a field's width
// therefore show as the ASCII characters after '9': slave address 1000 has hundreds digit 10,
// written ':' (ADR::00), and 1234 has 12, written '<'. Likewise -5 gives 00+, since '0' − 5 is
// '+', and kNone (-1) becomes '/'. The factory frame instead writes padded decimals, so 123
// becomes 00000123 and -123 becomes -00000123.
TEST(Frames, AreBuiltByteForByte) {
  // A parsing row with command and data length unselected and start address 0 is written /00/:
  // each -1 digit becomes '/' and the address keeps two digits.
  const ParsingRow noRow{kNone, 0, kNone};
  // Some fields are written as index plus an offset. Preamble length is index + 4 (kNone gives 3,
  // 5 gives 9) and address bits are index + 3 (5 gives 8, kNone gives 2). Channel test and
  // transparent channel use index + 1. The coefficients frame writes its channel as a plain
  // number, so kNone gives XISH-1.
  const struct {
    const char* name;
    std::string frame;
    std::string expected;
  } cases[] = {
      // System page.
      {"link check", LinkCheckFrame(), "PPPPPP#VAR#"},
      {"system query", SystemQueryFrame(), "QQQ#QX#"},
      {"working mode at start", WorkingModeFrame(kTransparentMode), "QQS#MD:0#"},
      {"working mode MODBUS_RTU", WorkingModeFrame(1), "QQS#MD:1#"},
      {"working mode no selection", WorkingModeFrame(kNone), "QQS#MD:/#"},
      {"slave address 5", SlaveAddressFrame(5), "QQS#ADR:005#"},
      {"slave address 255", SlaveAddressFrame(255), "QQS#ADR:255#"},
      {"slave address 1000", SlaveAddressFrame(1000), "QQS#ADR::00#"},
      {"slave address 1234", SlaveAddressFrame(1234), "QQS#ADR:<34#"},
      {"slave address -5", SlaveAddressFrame(-5), "QQS#ADR:00+#"},
      {"polling interval 50", PollingIntervalFrame(50), "QQS#JTM:050#"},
      {"RS485 at start", Rs485Frame(kBaud9600, kParityNone), "QQS#BA1:30#"},
      {"RS485 57600 even", Rs485Frame(6, 2), "QQS#BA1:62#"},
      {"RS485 no selection", Rs485Frame(kNone, kNone), "QQS#BA1://#"},
      {"parameter reset", ParameterResetFrame(), "QQS#RESET#"},
      {"hot spot 0", HotSpotFrame(0), "QQS#YB:00#"},
      {"hot spot 1", HotSpotFrame(1), "QQS#YB:01#"},
      {"factory at start", FactoryFrame(0, kInspector001), "VLTRAX#PCBSN:00000000,001#"},
      {"factory 26 bytes", FactoryFrame(123, kInspector001), "VLTRAX#PCBSN:00000123,001#"},
      {"factory 27 bytes", FactoryFrame(123456789, kInspector001), "VLTRAX#PCBSN:123456789,001#"},
      {"factory inspector 104", FactoryFrame(12345678, 104), "VLTRAX#PCBSN:12345678,104#"},
      {"factory inspector 1000", FactoryFrame(1, 1000), "VLTRAX#PCBSN:00000001,1000#"},
      {"factory negative", FactoryFrame(-123, -1), "VLTRAX#PCBSN:-00000123,-001#"},
      {"factory lowest", FactoryFrame(-2147483647 - 1, 0), "VLTRAX#PCBSN:-2147483648,000#"},
      // Channel page.
      {"channel query, first channel", ChannelQueryFrame(kFirstChannel), "QQQ#QQ0#"},
      {"channel query, eighth channel", ChannelQueryFrame(7), "QQQ#QQ7#"},
      {"channel query, no channel", ChannelQueryFrame(kNone), "QQQ#QQ/#"},
      {"basic settings at start",
       BasicSettingsFrame({kFirstChannel, kNone, kNone, kCustomMeter, kNone, 0}),
       "QQS#HART0:/,/,00,3,000#"},
      {"basic settings example", BasicSettingsFrame({kFirstChannel, 1, 1, 2, 1, 30}),
       "QQS#HART0:1,1,02,5,030#"},
      {"basic settings last type, 9", BasicSettingsFrame({3, 0, 0, 13, 5, 999}),
       "QQS#HART3:0,0,13,9,999#"},
      {"basic settings no type, 1000 s", BasicSettingsFrame({kFirstChannel, 0, 0, kNone, 0, 1000}),
       "QQS#HART0:0,0,0/,4,:00#"},
      {"data formats at start",
       DataFormatsFrame(kFirstChannel, {kNone, kNone, kNone, kNone, kNone}), "QQS#DFOT0://///#"},
      {"data formats index 0", DataFormatsFrame(kFirstChannel, {0, 0, 0, 0, 0}),
       "QQS#DFOT0:00000#"},
      {"data formats in page order", DataFormatsFrame(5, {1, 0, 1, 2, 3}), "QQS#DFOT5:10123#"},
      {"coefficients at start", CoefficientsFrame(kFirstChannel, kDefaultCoefficients),
       "QQS#XISH0:1.000,1.000,1.000,1.000#"},
      {"coefficients as typed", CoefficientsFrame(7, {"-2.5", "", "10", "0.125"}),
       "QQS#XISH7:-2.5,,10,0.125#"},
      {"coefficients no channel", CoefficientsFrame(kNone, kDefaultCoefficients),
       "QQS#XISH-1:1.000,1.000,1.000,1.000#"},
      {"parsing format at start",
       ParsingFormatFrame(kFirstChannel, kAddressBits8, {noRow, noRow, noRow, noRow}),
       "QQS#MDBS0:8,/00/,/00/,/00/,/00/#"},
      {"parsing format example",
       ParsingFormatFrame(kFirstChannel, kAddressBits8,
                          {ParsingRow{1, 3, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}),
       "QQS#MDBS0:8,1030,0000,0000,0000#"},
      {"parsing format every row",
       ParsingFormatFrame(2, 0, {ParsingRow{1, 12, 1}, {2, 34, 0}, {0, 99, 1}, {2, 100, 0}}),
       "QQS#MDBS2:3,1121,2340,0991,2:00#"},
      {"parsing format no address bits",
       ParsingFormatFrame(kFirstChannel, kNone, {noRow, noRow, noRow, noRow}),
       "QQS#MDBS0:2,/00/,/00/,/00/,/00/#"},
      {"custom command example", CustomCommandFrame(kFirstChannel, 1, 1, Bytes({0x01, 0x03, 0x00})),
       Bytes({0x51, 0x51, 0x53, 0x23, 0x43, 0x41, 0x4D, 0x44, 0x30, 0x31, 0x3A, 0x31, 0x3C, 0x30,
              0x33, 0x2C, 0x01, 0x03, 0x00})},
      {"custom command 2 at start", CustomCommandFrame(kFirstChannel, 2, kNone, ""),
       "QQS#CAMD02:/<00,"},
      {"custom command 14 bytes", CustomCommandFrame(4, 2, 0, std::string(14, '\xFF')),
       "QQS#CAMD42:0<14," + std::string(14, '\xFF')},
      {"channel test, first channel", ChannelTestFrame(kFirstChannel), "QQS#MCS:1#"},
      {"channel test, eighth channel", ChannelTestFrame(7), "QQS#MCS:8#"},
      {"transparent channel at start", TransparentChannelFrame(kNone), "QQS#HCS:0#"},
      {"transparent channel 5", TransparentChannelFrame(4), "QQS#HCS:5#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Hex text shows the failing byte; the raw comparison also checks the length.
    EXPECT_EQ(BytesToHexText(c.frame), BytesToHexText(c.expected));
    EXPECT_EQ(c.frame, c.expected);
  }
}

}  // namespace
}  // namespace kv::gw
