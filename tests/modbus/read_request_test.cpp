/*
 * Tests the builders of function-3 read frames: RtuReadRequest follows six header bytes with the
 * CRC, low-order byte first, and TcpReadRequest puts a seven-byte MBAP header, with transaction 1
 * unless one is given, before the unit, function and fields. Each of slave, start and quantity is
 * sent as its low byte alone, with a zero high byte where the field has two: start 256 becomes 00
 * 00, 300 becomes 00 2C, and -1 becomes FF.
 */
#include "modbus/read_request.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "modbus/crc16.h"
#include "modbus/reply_check.h"
#include "support/hex_bytes.h"

namespace kv::modbus {
namespace {

using kv::test::Bytes;

struct Fields {
  std::int32_t slave, start, quantity;
};

TEST(ReadRequest, RtuFrameAtTheInitialFields) {
  EXPECT_EQ(RtuReadRequest(1, 0, 10), Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
}

TEST(ReadRequest, RtuFrameSendsLowBytesAndAValidCrc) {
  const struct {
    Fields in;
    std::string head;  // the six bytes before the CRC
  } cases[] = {
      {{1, 0, 10}, Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A})},
      {{17, 107, 3}, Bytes({0x11, 0x03, 0x00, 0x6B, 0x00, 0x03})},
      {{1, 256, 10}, Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A})},
      {{-1, 300, -1}, Bytes({0xFF, 0x03, 0x00, 0x2C, 0x00, 0xFF})},
      {{0, 255, 0}, Bytes({0x00, 0x03, 0x00, 0xFF, 0x00, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.slave << ' ' << c.in.start << ' ' << c.in.quantity);
    const std::string frame = RtuReadRequest(c.in.slave, c.in.start, c.in.quantity);
    // Six header bytes plus two CRC bytes, whatever the inputs.
    ASSERT_EQ(frame.size(), 8u);
    EXPECT_EQ(frame.substr(0, 6), c.head);
    const Crc16 crc = ComputeCrc16(c.head);
    // The Crc16 hi member goes out first, at offset 6.
    EXPECT_EQ(static_cast<std::uint8_t>(frame[6]), crc.hi);
    EXPECT_EQ(static_cast<std::uint8_t>(frame[7]), crc.lo);
    // A receiver running the CRC over the whole frame, CRC included, ends at zero.
    const Crc16 check = ComputeCrc16(frame);
    EXPECT_EQ(check.hi, 0);
    EXPECT_EQ(check.lo, 0);
  }
}

// The MBAP length is 6 in every case: unit, function and four field bytes.
TEST(ReadRequest, TcpFrameHasTransactionOneAndLowBytes) {
  const struct {
    Fields in;
    std::string frame;
  } cases[] = {
      {{1, 0, 10}, Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A})},
      {{1, 256, 10},
       Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A})},
      {{-1, 300, 511},
       Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0xFF, 0x03, 0x00, 0x2C, 0x00, 0xFF})},
      {{247, 8, 0},
       Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0xF7, 0x03, 0x00, 0x08, 0x00, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.slave << ' ' << c.in.start << ' ' << c.in.quantity);
    EXPECT_EQ(TcpReadRequest(c.in.slave, c.in.start, c.in.quantity), c.frame);
  }
  // A second test sends the same transaction identifier again.
  EXPECT_EQ(TcpReadRequest(1, 0, 10), TcpReadRequest(1, 0, 10));
}

TEST(TcpReadRequest, CarriesTheTransactionIdGivenHighByteFirst) {
  EXPECT_EQ(TcpReadRequest(1, 0, 10, 0x1234),
            Bytes({0x12, 0x34, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}));
  // The highest identifier survives a round trip through ParseReadRequest, so all 16 bits are
  // kept.
  const auto parsed = ParseReadRequest(TcpReadRequest(1, 0, 10, 0xFFFF));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->transaction, 0xFFFF);
}

}  // namespace
}  // namespace kv::modbus
