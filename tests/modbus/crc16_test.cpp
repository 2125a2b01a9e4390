/*
 * Checks the MODBUS CRC-16 lookup tables and ComputeCrc16 against a bit-at-a-time reference that
 * shifts right and applies 0xA001. Each table entry must equal the reference remainder of its
 * index byte from a zero start, and ComputeCrc16 must match the reference started at 0xFFFF.
 * Crc16's hi member carries the register's low-order byte and lo its high-order byte, the order in
 * which they go on the wire.
 */
#include "modbus/crc16.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::modbus {
namespace {

// Reference: the CRC shifted out bit by bit with the reflected polynomial.
std::uint16_t BitwiseCrc(std::string_view bytes, std::uint16_t crc) {
  // Each byte enters the low end of the register and is shifted out over eight steps, with the
  // polynomial applied whenever a set bit 0 falls off.
  for (char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                      : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

std::string AllByteValues() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

TEST(Crc16, TablesBeginAsInTheSerialLineStandard) {
  const std::array<std::uint8_t, 8> hi{0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41};
  const std::array<std::uint8_t, 8> lo{0x00, 0xC0, 0xC1, 0x01, 0xC3, 0x03, 0x02, 0xC2};
  for (std::size_t i = 0; i < hi.size(); ++i) {
    EXPECT_EQ(kCrcHiTable[i], hi[i]) << "entry " << i;
    EXPECT_EQ(kCrcLoTable[i], lo[i]) << "entry " << i;
  }
}

TEST(Crc16, EveryTableEntryIsTheBitwiseRemainderOfItsIndex) {
  for (int i = 0; i < 256; ++i) {
    // A zero start leaves just the remainder of the one byte, which is what a table entry holds.
    const std::uint16_t remainder = BitwiseCrc(std::string(1, static_cast<char>(i)), 0);
    EXPECT_EQ(kCrcHiTable[i], remainder & 0xFF) << "entry " << i;
    EXPECT_EQ(kCrcLoTable[i], remainder >> 8) << "entry " << i;
  }
}

TEST(Crc16, KnownFramesGiveLowOrderByteFirst) {
  const struct {
    std::string bytes;
    std::uint8_t hi;
    std::uint8_t lo;
  } cases[] = {
      {std::string("\x01\x03\x00\x00\x00\x0A", 6), 0xC5, 0xCD},
      {"123456789", 0x37, 0x4B},  // CRC-16/MODBUS check value 0x4B37
      {"", 0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    const Crc16 crc = ComputeCrc16(c.bytes);
    EXPECT_EQ(crc.hi, c.hi) << c.bytes;
    EXPECT_EQ(crc.lo, c.lo) << c.bytes;
  }
}

TEST(Crc16, AgreesWithTheBitwiseCrcStartingAtFFFF) {
  const std::string all = AllByteValues();
  // Besides 256 ascending and descending bytes, 300 bytes of 0xFF and 17 zero bytes test long
  // runs.
  const std::string inputs[] = {all, std::string(all.rbegin(), all.rend()),
                                std::string(300, '\xFF'), std::string(17, '\0'),
                                std::string("\x11\x03\x00\x6B\x00\x03", 6)};
  for (const auto& bytes : inputs) {
    const std::uint16_t expected = BitwiseCrc(bytes, 0xFFFF);
    const Crc16 crc = ComputeCrc16(bytes);
    EXPECT_EQ(crc.hi, expected & 0xFF) << "length " << bytes.size();
    EXPECT_EQ(crc.lo, expected >> 8) << "length " << bytes.size();
  }
}

}  // namespace
}  // namespace kv::modbus
