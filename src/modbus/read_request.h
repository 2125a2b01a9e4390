// Read-holding-registers requests of the MODBUS test. Only the low 8 bits of each value are
// sent; the high bytes of start address and quantity are 0.
#pragma once
#include <cstdint>
#include <string>

namespace kv::modbus {

// slave, 03, 00, start, 00, quantity, CRC (8 bytes).
std::string RtuReadRequest(std::int32_t slave, std::int32_t start, std::int32_t quantity);
// transaction (high byte first), 00 00 00 06, unit, 03, 00, start, 00, quantity (12 bytes). The
// window's test always sends transaction 1; a reader that counts its requests passes its own.
std::string TcpReadRequest(std::int32_t unit, std::int32_t start, std::int32_t quantity,
                           std::uint16_t transaction = 1);

}  // namespace kv::modbus
