// CRC-16 of MODBUS RTU, table-driven.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace kv::modbus {

struct Crc16 {
  std::uint8_t hi = 0xFF;  // sent first (the CRC's low-order byte)
  std::uint8_t lo = 0xFF;  // sent second
};

extern const std::array<std::uint8_t, 256> kCrcHiTable;
extern const std::array<std::uint8_t, 256> kCrcLoTable;

Crc16 ComputeCrc16(std::string_view bytes);

}  // namespace kv::modbus
