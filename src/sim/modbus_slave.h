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

namespace kv::sim {

constexpr std::uint8_t kReadHoldingRegisters = 0x03;
constexpr std::uint8_t kIllegalFunction = 0x01;
constexpr std::uint8_t kIllegalDataAddress = 0x02;
constexpr std::uint8_t kIllegalDataValue = 0x03;
constexpr int kMaxReadQuantity = 125;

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
