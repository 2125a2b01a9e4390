/*
 * Tests how replies are read: ParseReadRequest recognises the read frames the tool sends,
 * CheckReadReply compares a reply with its request, ExceptionText names exception codes, and the
 * register_values functions turn 16-bit registers into numbers. Replies are built by hand from
 * WithCrc, Mbap and TenRegisters and then bent one field at a time, so each case must raise
 * exactly the findings listed.
 */
#include "modbus/reply_check.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "modbus/crc16.h"
#include "modbus/read_request.h"
#include "modbus/register_values.h"
#include "support/hex_bytes.h"

namespace kv::modbus {
namespace {

using kv::test::Bytes;

// Appends the CRC in wire order, hi member first, so the result passes the receiver's whole-frame
// check.
std::string WithCrc(std::string frame) {
  const Crc16 crc = ComputeCrc16(frame);
  frame.push_back(static_cast<char>(crc.hi));
  frame.push_back(static_cast<char>(crc.lo));
  return frame;
}

// Ten registers 0x0100, 0x0302, ... as the data of a reply: 20 bytes.
std::string TenRegisters() {
  // Even bytes i hold 2*(i/2)+1 and odd bytes i-1, so the data runs 01 00 03 02 05 04 and register
  // k, read high byte first, is (2k+1)<<8 | 2k.
  std::string data;
  for (int i = 0; i < 20; ++i)
    data.push_back(static_cast<char>(i % 2 == 0 ? 2 * (i / 2) + 1 : i - 1));
  return data;
}

std::vector<std::uint16_t> TenRegisterValues() {
  std::vector<std::uint16_t> words;
  for (int i = 0; i < 10; ++i)
    words.push_back(static_cast<std::uint16_t>((2 * i + 1) << 8 | 2 * i));
  return words;
}

// Transaction, protocol and length go high byte first; the unit is a single byte, giving the
// seven-byte MBAP header.
std::string Mbap(int transaction, int protocol, int length, int unit) {
  return Bytes({transaction >> 8, transaction & 0xFF, protocol >> 8, protocol & 0xFF, length >> 8,
                length & 0xFF, unit});
}

const ReadRequest kRtuRequest{Transport::Rtu, 1, 0, 10, 1};
const ReadRequest kTcpRequest{Transport::Tcp, 1, 0, 10, 1};

// Byte count 0x14 is 20, two bytes for each of the ten registers; with the header and CRC the
// frame is 25 bytes.
std::string GoodRtu() { return WithCrc(Bytes({0x01, 0x03, 0x14}) + TenRegisters()); }
// Length 23 counts the unit, function, byte count and 20 data bytes after the length field.
std::string GoodTcp() { return Mbap(1, 0, 23, 1) + Bytes({0x03, 0x14}) + TenRegisters(); }

std::string Corrupt(std::string frame, std::size_t at) {
  frame[at] = static_cast<char>(frame[at] ^ 0x5A);
  return frame;
}

TEST(ParseReadRequest, ReadsTheFramesTheTestSends) {
  const auto rtu = ParseReadRequest(RtuReadRequest(17, 107, 3));
  ASSERT_TRUE(rtu);
  EXPECT_EQ(rtu->transport, Transport::Rtu);
  EXPECT_EQ(rtu->unit, 17);
  EXPECT_EQ(rtu->start, 107);
  EXPECT_EQ(rtu->quantity, 3);

  const auto tcp = ParseReadRequest(TcpReadRequest(5, 20, 10));
  ASSERT_TRUE(tcp);
  EXPECT_EQ(tcp->transport, Transport::Tcp);
  EXPECT_EQ(tcp->unit, 5);
  EXPECT_EQ(tcp->start, 20);
  EXPECT_EQ(tcp->quantity, 10);
  EXPECT_EQ(tcp->transaction, 1);
}

TEST(ParseReadRequest, RefusesOtherFrames) {
  const std::string rtu = RtuReadRequest(1, 0, 10);
  // In order: text, an RTU frame with a damaged CRC byte, function 4 with a valid CRC, an MBAP
  // length of 5 over six following bytes, protocol id 1, a frame one byte short, and nothing.
  const std::string others[] = {"QQQ#QX#",
                                Corrupt(rtu, 7),
                                WithCrc(Bytes({0x01, 0x04, 0x00, 0x00, 0x00, 0x0A})),
                                Mbap(1, 0, 5, 1) + Bytes({0x03, 0x00, 0x00, 0x00, 0x0A}),
                                Mbap(1, 1, 6, 1) + Bytes({0x03, 0x00, 0x00, 0x00, 0x0A}),
                                rtu.substr(0, 7),
                                std::string()};
  for (const std::string& frame : others) EXPECT_FALSE(ParseReadRequest(frame));
}

// Findings go in a set, so their order and any repeats in the result don't matter; registers is
// how many words the check must decode.
struct ReplyCase {
  const char* name;
  ReadRequest request;
  std::string reply;
  std::set<Finding> findings;
  std::optional<int> exception;
  std::size_t registers;
};

// RTU cases take the last two bytes as the CRC: cutting 4 bytes from the 25-byte reply leaves 3
// header bytes, 16 data bytes and 2 read as CRC, so 8 registers against a byte count of 20. Four
// bytes or none give only CutShort, with no exception code even after 0x83.
TEST(CheckReadReply, FindsWhatIsWrongWithEachReply) {
  const std::string good = GoodRtu();
  // clang-format off
  const ReplyCase cases[] = {
      {"well-formed RTU reply", kRtuRequest, good, {}, std::nullopt, 10},
      {"RTU exception", kRtuRequest, WithCrc(Bytes({0x01, 0x83, 0x02})), {}, 2, 0},
      {"bad CRC", kRtuRequest, Corrupt(good, good.size() - 1), {Finding::CrcWrong}, std::nullopt, 10},
      {"data corrupted", kRtuRequest, Corrupt(good, 5), {Finding::CrcWrong}, std::nullopt, 10},
      {"cut short", kRtuRequest, good.substr(0, good.size() - 4),
       {Finding::CrcWrong, Finding::ByteCountVsReceived}, std::nullopt, 8},
      {"byte count disagrees with the quantity", kRtuRequest,
       WithCrc(Bytes({0x01, 0x03, 0x10}) + TenRegisters().substr(0, 16)),
       {Finding::ByteCountVsRequest}, std::nullopt, 8},
      {"byte count disagrees with the data", kRtuRequest,
       WithCrc(Bytes({0x01, 0x03, 0x16}) + TenRegisters()),
       {Finding::ByteCountVsRequest, Finding::ByteCountVsReceived}, std::nullopt, 10},
      {"another slave", kRtuRequest, WithCrc(Bytes({0x02, 0x03, 0x14}) + TenRegisters()),
       {Finding::UnitMismatch}, std::nullopt, 10},
      {"another function", kRtuRequest, WithCrc(Bytes({0x01, 0x04, 0x14}) + TenRegisters()),
       {Finding::FunctionMismatch}, std::nullopt, 10},
      {"exception with trailing bytes", kRtuRequest, WithCrc(Bytes({0x01, 0x83, 0x04, 0x00})),
       {Finding::LengthMismatch}, 4, 0},
      {"four bytes", kRtuRequest, Bytes({0x01, 0x83, 0x02, 0xC0}), {Finding::CutShort}, std::nullopt, 0},
      {"nothing", kRtuRequest, std::string(), {Finding::CutShort}, std::nullopt, 0},

      {"well-formed TCP reply", kTcpRequest, GoodTcp(), {}, std::nullopt, 10},
      {"TCP exception 11", kTcpRequest, Mbap(1, 0, 3, 1) + Bytes({0x83, 0x0B}), {}, 11, 0},
      {"wrong transaction id", kTcpRequest, Mbap(2, 0, 23, 1) + Bytes({0x03, 0x14}) + TenRegisters(),
       {Finding::TransactionMismatch}, std::nullopt, 10},
      {"protocol id not 0", kTcpRequest, Mbap(1, 7, 23, 1) + Bytes({0x03, 0x14}) + TenRegisters(),
       {Finding::ProtocolNotModbus}, std::nullopt, 10},
      {"length field too large", kTcpRequest, Mbap(1, 0, 25, 1) + Bytes({0x03, 0x14}) + TenRegisters(),
       {Finding::LengthMismatch}, std::nullopt, 10},
      {"TCP reply cut short", kTcpRequest, GoodTcp().substr(0, 19),
       {Finding::LengthMismatch, Finding::ByteCountVsReceived}, std::nullopt, 5},
      {"another unit", kTcpRequest, Mbap(1, 0, 23, 9) + Bytes({0x03, 0x14}) + TenRegisters(),
       {Finding::UnitMismatch}, std::nullopt, 10},
      {"TCP header only", kTcpRequest, Mbap(1, 0, 2, 1) + Bytes({0x03}), {Finding::CutShort},
       std::nullopt, 0},
  };
  // clang-format on
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A 19-byte TCP reply holds the 7-byte header, 03 14 and 10 data bytes, so 5 registers; an RTU
    // exception with one byte too many keeps its code 4 but adds LengthMismatch.
    const ReadReplyCheck check = CheckReadReply(c.request, c.reply);
    std::set<Finding> found;
    for (const Problem& p : check.problems) {
      found.insert(p.finding);
      EXPECT_FALSE(p.words.empty());
    }
    EXPECT_EQ(found, c.findings);
    // An exception reply with nothing wrong counts as well-formed, because wellFormed follows the
    // findings alone.
    EXPECT_EQ(check.wellFormed(), c.findings.empty());
    if (c.exception)
      EXPECT_EQ(check.exceptionCode,
                std::optional<std::uint8_t>(static_cast<std::uint8_t>(*c.exception)));
    else
      EXPECT_FALSE(check.exceptionCode);
    EXPECT_EQ(check.registers.size(), c.registers);
  }
}

// Both transports decode the same data to the same ten words, each read high byte first, with byte
// count 20.
TEST(CheckReadReply, RegistersAreTheWordsThatArrived) {
  for (const auto& [request, reply] :
       {std::pair{kRtuRequest, GoodRtu()}, std::pair{kTcpRequest, GoodTcp()}}) {
    const ReadReplyCheck check = CheckReadReply(request, reply);
    EXPECT_EQ(check.registers, TenRegisterValues());
    EXPECT_EQ(check.byteCount, std::optional<std::uint8_t>(20));
  }
}

TEST(CheckReadReply, SaysWhatDisagreesInWords) {
  // Five bytes read as an exception reply whose last two bytes, 00 00, are taken as its CRC.
  const ReadReplyCheck crc = CheckReadReply(kRtuRequest, Bytes({0x01, 0x83, 0x02, 0x00, 0x00}));
  EXPECT_EQ(crc.framing, "CRC wrong");
  ASSERT_EQ(crc.problems.size(), 1u);
  // Bytes 3 and 4 of the correctly checked frame are the CRC that should have arrived, printed in
  // wire order.
  const std::string right = WithCrc(Bytes({0x01, 0x83, 0x02})).substr(3);
  char expected[64];
  std::snprintf(expected, sizeof expected, "CRC wrong: computed %02X %02X received 00 00",
                static_cast<unsigned char>(right[0]), static_cast<unsigned char>(right[1]));
  EXPECT_EQ(crc.problems[0].words, expected);

  // 15 bytes leave 3 header bytes, 10 data bytes and 2 taken as the CRC, against a byte count of
  // 20.
  const ReadReplyCheck count = CheckReadReply(kRtuRequest, GoodRtu().substr(0, 15));
  ASSERT_TRUE(count.has(Finding::ByteCountVsReceived));
  for (const Problem& p : count.problems) {
    if (p.finding == Finding::ByteCountVsReceived) {
      EXPECT_EQ(p.words, "byte count 20, 10 data bytes arrived (cut short)");
    }
  }

  // Transaction 2 against the request's 1 makes the TCP framing summary inconsistent, and the
  // first problem names both identifiers.
  const ReadReplyCheck tcp =
      CheckReadReply(kTcpRequest, Mbap(2, 0, 23, 1) + Bytes({0x03, 0x14}) + TenRegisters());
  EXPECT_EQ(tcp.framing, "MBAP header inconsistent");
  EXPECT_EQ(tcp.problems.at(0).words, "transaction id 2, the request had 1");
  EXPECT_EQ(CheckReadReply(kTcpRequest, GoodTcp()).framing, "MBAP header consistent");
  EXPECT_EQ(CheckReadReply(kRtuRequest, GoodRtu()).framing, "CRC right");
}

// Codes 1 to 4, 10 and 11 have names; 7 and 255 show that codes without a name share one phrase.
TEST(ExceptionText, NamesTheCodes) {
  const std::pair<int, const char*> cases[] = {
      {1, "exception 1: illegal function"},
      {2, "exception 2: illegal data address"},
      {3, "exception 3: illegal data value"},
      {4, "exception 4: slave device failure"},
      {10, "exception 10: gateway path unavailable"},
      {11, "exception 11: gateway target device failed to respond"},
      {7, "exception 7: unknown exception code"},
      {255, "exception 255: unknown exception code"},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(ExceptionText(static_cast<std::uint8_t>(code)), text);
}

// ---- Register values ---------------------------------------------------------------------

TEST(RegisterValues, PairsInTheFourOrders) {
  // LowWordFirst formats take the second register as the high word: 0x0001 and 0x0002 give
  // 0x00010002, 65538, high word first, and 0x00020001, 131073, swapped.
  const struct {
    std::uint16_t first, second;
    DataFormat format;
    char separator;
    const char* text;
  } cases[] = {
      {0x42F6, 0xE979, DataFormat::FloatHighWordFirst, '.', "123.456"},
      {0xE979, 0x42F6, DataFormat::FloatLowWordFirst, '.', "123.456"},
      {0x42F6, 0xE979, DataFormat::FloatHighWordFirst, ',', "123,456"},
      {0x4120, 0x0000, DataFormat::FloatHighWordFirst, '.', "10"},
      {0x0000, 0x4120, DataFormat::FloatLowWordFirst, '.', "10"},
      {0x7FC0, 0x0000, DataFormat::FloatHighWordFirst, '.', "NAN"},
      {0xFF80, 0x0000, DataFormat::FloatHighWordFirst, '.', "-INF"},
      {0x0001, 0x0002, DataFormat::Uint32HighWordFirst, '.', "65538"},
      {0x0001, 0x0002, DataFormat::Uint32LowWordFirst, '.', "131073"},
      {0xFFFF, 0xFFFF, DataFormat::Uint32HighWordFirst, '.', "4294967295"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PairValueText(c.first, c.second, c.format, c.separator), c.text);
  }
  EXPECT_EQ(PairBits(0x42F6, 0xE979, DataFormat::Uint32HighWordFirst), 0x42F6E979u);
  EXPECT_EQ(PairBits(0x42F6, 0xE979, DataFormat::Uint32LowWordFirst), 0xE97942F6u);
  EXPECT_FLOAT_EQ(static_cast<float>(PairValue(0x42F6, 0xE979, DataFormat::FloatHighWordFirst)),
                  123.456f);
}

TEST(RegisterValues, FormatPositionsAndCoefficients) {
  // Position 0 is the high-word-first float and 3 the swapped Uint32; -1 and 4 give none.
  EXPECT_EQ(DataFormatAt(0), DataFormat::FloatHighWordFirst);
  EXPECT_EQ(DataFormatAt(3), DataFormat::Uint32LowWordFirst);
  EXPECT_FALSE(DataFormatAt(-1));
  EXPECT_FALSE(DataFormatAt(4));

  // Plain decimals with a sign, a leading space or a bare leading point are accepted; empty text,
  // letters, an exponent, two points and nan are refused.
  const std::pair<const char*, std::optional<double>> coefficients[] = {
      {"1.000", 1.0}, {" 2.50", 2.5}, {"-1", -1.0}, {".5", 0.5},   {"12345", 12345.0},
      {"", {}},       {"abc", {}},    {"1e3", {}},  {"1.2.3", {}}, {"nan", {}},
  };
  for (const auto& [text, value] : coefficients) EXPECT_EQ(ParseCoefficient(text), value) << text;
}

// The gateway multiplies a variable by its coefficient before it publishes it; the tool divides
// the published value by it to get the instrument's own value back.
TEST(RegisterValues, TheCoefficientRule) {
  // Published is measured times coefficient: 25 x 2 gives 50 and -12.5 x 4 gives -50.
  const struct {
    double measured, coefficient, published;
  } cases[] = {
      {25, 2, 50}, {-12.5, 4, -50}, {10, -1, -10}, {7, 0.5, 3.5}, {0, 3, 0}, {123.25, 1, 123.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.measured) + " x " + std::to_string(c.coefficient));
    EXPECT_DOUBLE_EQ(PublishedValue(c.measured, c.coefficient), c.published);
    EXPECT_EQ(MeasuredValue(c.published, c.coefficient), c.measured);
  }
  // A coefficient of 0 publishes 0 whatever was measured: there is no way back.
  EXPECT_EQ(PublishedValue(42, 0), 0);
  EXPECT_FALSE(MeasuredValue(0, 0));
}

TEST(RegisterValues, RowsOfAChannelWithItsFormatsAndCoefficients) {
  // Channel 1: current 4.0 mA; variable 1 is 200 published with coefficient 2 (word-swapped);
  // variable 2 a Uint32 of 1000; variable 3 a word-swapped Uint32 of 70000 with coefficient
  // 0.5; variable 4 with no format chosen.
  const std::vector<std::uint16_t> registers = {0x4080, 0x0000, 0x0000, 0x4348, 0x0000,
                                                0x03E8, 0x1170, 0x0001, 0x3F80, 0x0000};
  // Entry 0 is the current with no coefficient, and entries 1 to 4 the variables, each a format
  // and a coefficient text.
  const ChannelSettings settings = {{
      {DataFormat::FloatHighWordFirst, std::nullopt},
      {DataFormat::FloatLowWordFirst, "2.000"},
      {DataFormat::Uint32HighWordFirst, "1.000"},
      {DataFormat::Uint32LowWordFirst, "0.5"},
      {std::nullopt, "1.000"},
  }};
  // Start address 0 puts row i at register 40001+i, with a pair starting on each even row.
  const std::vector<RegisterRow> rows = RegisterRows(0, registers, settings);
  ASSERT_EQ(rows.size(), 10u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].number, 40001 + static_cast<int>(i));
    EXPECT_EQ(rows[i].raw, registers[i]);
    EXPECT_EQ(rows[i].pair.has_value(), i % 2 == 0) << i;
  }
  EXPECT_EQ(rows[0].rawHex, "4080");
  EXPECT_EQ(rows[3].rawHex, "4348");

  // Unscaled is the value divided by the coefficient, 200 / 2 = 100 and 70000 / 0.5 = 140000;
  // without a coefficient it repeats the value, and without a format it is empty like the value.
  const struct {
    std::size_t row;
    const char* name;
    const char* format;
    const char* value;
    const char* coefficient;
    const char* unscaled;
  } pairs[] = {
      {0, "Current", "IEEE 754 FF4 FF3 FF2 FF1", "4", "", "4"},
      {2, "Variable_1", "IEEE 754 FF2 FF1 FF4 FF3", "200", "2.000", "100"},
      {4, "Variable_2", "Uint32 FF4 FF3 FF2 FF1", "1000", "1.000", "1000"},
      {6, "Variable_3", "Uint32 FF2 FF1 FF4 FF3", "70000", "0.5", "140000"},
      {8, "Variable_4", "", "", "1.000", ""},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.name);
    const PairValues& pair = *rows[p.row].pair;
    EXPECT_EQ(ValueName(pair.valueIndex), p.name);
    EXPECT_EQ(pair.formatName, p.format);
    EXPECT_EQ(pair.value, p.value);
    EXPECT_EQ(pair.coefficient, p.coefficient);
    EXPECT_EQ(pair.unscaled, p.unscaled);
  }
  // Every pair also in all four orders, whatever the channel's format.
  const std::array<std::string, 4> current = {"4", "2.3138e-41", "1082130432", "16512"};
  EXPECT_EQ(rows[0].pair->orders, current);
  EXPECT_EQ(rows[8].pair->orders[0], "1");
}

TEST(RegisterValues, PairsFollowTheRegisterAddresses) {
  // With no settings, pairing still follows the addresses: a pair starts only at an even address
  // and needs both of its registers in the read.
  const ChannelSettings none{};
  // From address 3: register 3 is the second half of a pair; 4 and 5 make variable 2; 6 has no
  // partner in the read.
  const std::vector<RegisterRow> odd = RegisterRows(3, {1, 2, 3, 4}, none);
  ASSERT_EQ(odd.size(), 4u);
  EXPECT_EQ(odd[0].number, 40004);
  EXPECT_FALSE(odd[0].pair);
  ASSERT_TRUE(odd[1].pair);
  EXPECT_EQ(odd[1].pair->valueIndex, 2);
  EXPECT_FALSE(odd[2].pair);
  EXPECT_FALSE(odd[3].pair);

  // Channel 2 starts at address 10 with its current.
  const std::vector<RegisterRow> second = RegisterRows(10, {0, 0, 0, 0}, none);
  EXPECT_EQ(second[0].number, 40011);
  // Addresses 0, 2 and 4 give value indexes 0, 1 and 2, and address 10 gives 0 again, so each ten
  // registers begin with a channel's current.
  EXPECT_EQ(second[0].pair->valueIndex, 0);
  EXPECT_EQ(second[2].pair->valueIndex, 1);
  // A coefficient of zero, or one that is no number, gives no unscaled value.
  ChannelSettings zero{};
  zero[1] = {DataFormat::FloatHighWordFirst, "0.000"};
  // 0x4120 0x0000 is 10 as a float, so the value still shows while unscaled stays empty.
  EXPECT_EQ(RegisterRows(2, {0x4120, 0}, zero)[0].pair->unscaled, "");
  zero[1].coefficient = "x";
  EXPECT_EQ(RegisterRows(2, {0x4120, 0}, zero)[0].pair->unscaled, "");
  EXPECT_EQ(RegisterRows(2, {0x4120, 0}, zero)[0].pair->value, "10");
}

}  // namespace
}  // namespace kv::modbus
