// Read-holding-registers requests of the MODBUS test.
#include "modbus/read_request.h"

#include "modbus/crc16.h"
#include "modbus/modbus_constants.h"

namespace kv::modbus {
namespace {

// Only the low 8 bits of an entered value travel (300 sends 0x2C, -1 sends 0xFF).
char LowByte(std::int32_t value) { return static_cast<char>(static_cast<std::uint8_t>(value)); }

std::string Pdu(std::int32_t start, std::int32_t quantity) {
  return {static_cast<char>(kReadHoldingRegisters), '\0', LowByte(start), '\0', LowByte(quantity)};
}

}  // namespace

std::string RtuReadRequest(std::int32_t slave, std::int32_t start, std::int32_t quantity) {
  std::string frame = LowByte(slave) + Pdu(start, quantity);
  const Crc16 crc = ComputeCrc16(frame);
  frame.push_back(static_cast<char>(crc.hi));
  frame.push_back(static_cast<char>(crc.lo));
  return frame;
}

std::string TcpReadRequest(std::int32_t unit, std::int32_t start, std::int32_t quantity,
                           std::uint16_t transaction) {
  // Protocol 0, six bytes follow.
  std::string frame{static_cast<char>(transaction >> 8),
                    static_cast<char>(transaction & 0xFF),
                    '\0',
                    '\0',
                    '\0',
                    '\x06',
                    LowByte(unit)};
  frame += Pdu(start, quantity);
  return frame;
}

}  // namespace kv::modbus
