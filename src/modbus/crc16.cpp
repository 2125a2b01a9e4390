// Table-driven CRC-16 of MODBUS RTU (reflected polynomial 0xA001, start value 0xFFFF).
#include "modbus/crc16.h"

namespace kv::modbus {
namespace {

constexpr std::uint16_t kPolynomial = 0xA001;

// CRC of one byte pushed through a zero register, eight shifts.
constexpr std::uint16_t ByteRemainder(std::uint8_t value) {
  std::uint16_t crc = value;
  for (int bit = 0; bit < 8; ++bit) {
    crc = (crc & 1U) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ kPolynomial)
                          : static_cast<std::uint16_t>(crc >> 1);
  }
  return crc;
}

// The register's low byte is kept in `hi` (sent first), so the "hi" table holds the low byte
// of each remainder and the "lo" table its high byte.
constexpr std::array<std::uint8_t, 256> MakeTable(bool lowByte) {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < table.size(); ++i) {
    const std::uint16_t remainder = ByteRemainder(static_cast<std::uint8_t>(i));
    table[i] = static_cast<std::uint8_t>(lowByte ? remainder & 0xFF : remainder >> 8);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kHi = MakeTable(true);
constexpr std::array<std::uint8_t, 256> kLo = MakeTable(false);
static_assert(kHi[0] == 0x00 && kHi[1] == 0xC1 && kHi[2] == 0x81 && kHi[3] == 0x40);
static_assert(kLo[0] == 0x00 && kLo[1] == 0xC0 && kLo[2] == 0xC1 && kLo[3] == 0x01);

}  // namespace

const std::array<std::uint8_t, 256> kCrcHiTable = kHi;
const std::array<std::uint8_t, 256> kCrcLoTable = kLo;

Crc16 ComputeCrc16(std::string_view bytes) {
  Crc16 crc;
  for (char c : bytes) {
    const std::uint8_t i = static_cast<std::uint8_t>(c) ^ crc.hi;
    crc.hi = kHi[i] ^ crc.lo;
    crc.lo = kLo[i];
  }
  return crc;
}

}  // namespace kv::modbus
