// The MODBUS slave of the gateway's MODBUS mode: read holding registers (function 3) over RTU
// on the serial side and over TCP, with exception replies for other functions (01), registers
// out of range (02) and malformed reads (03). Frames for another slave or with a bad CRC get
// no reply.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "modbus/modbus_constants.h"

namespace kv::sim {

using modbus::kIllegalDataAddress;
using modbus::kIllegalDataValue;
using modbus::kIllegalFunction;
using modbus::kMaxReadQuantity;
using modbus::kReadHoldingRegisters;

// The reply PDU (function code onward) to a request PDU.
std::string AnswerPdu(std::string_view pdu, std::span<const std::uint16_t> registers);

// Slave address, PDU, CRC.
std::optional<std::string> AnswerRtu(std::string_view frame, int slaveAddress,
                                     std::span<const std::uint16_t> registers);

// MBAP header (transaction id echoed), unit id, PDU. The unit id must be the slave address,
// 0 or 255.
std::optional<std::string> AnswerTcp(std::string_view frame, int slaveAddress,
                                     std::span<const std::uint16_t> registers);

}  // namespace kv::sim
