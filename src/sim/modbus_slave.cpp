/*
 * Answers MODBUS read-holding-registers requests from a register array. AnswerPdu builds either
 * the data reply or an exception reply. AnswerRtu and AnswerTcp unwrap their own framing and
 * decide whether to answer at all, then wrap AnswerPdu's result in the same framing. Their checks
 * return nullopt for no reply. Once a frame passes them, a reply is always produced.
 */
#include "sim/modbus_slave.h"

#include "codec/big_endian.h"
#include "modbus/crc16.h"

namespace kv::sim {
namespace {

std::string Exception(std::uint8_t function, std::uint8_t code) {
  return {static_cast<char>(function | 0x80), static_cast<char>(code)};
}

}  // namespace

std::string AnswerPdu(std::string_view pdu, std::span<const std::uint16_t> registers) {
  // An empty PDU has no function code, so the exception reply carries 0x80.
  if (pdu.empty()) return Exception(0, kIllegalFunction);
  const std::uint8_t function = ByteAt(pdu, 0);
  if (function != kReadHoldingRegisters) return Exception(function, kIllegalFunction);
  // A read request is exactly the function code, a 16-bit start address and a 16-bit quantity.
  if (pdu.size() != 5) return Exception(function, kIllegalDataValue);
  const unsigned start = Uint16At(pdu, 1);
  const unsigned quantity = Uint16At(pdu, 3);
  // The quantity is checked before the range, so a bad count gets 03 even when the addresses are
  // also out of range.
  if (quantity < 1 || quantity > kMaxReadQuantity) return Exception(function, kIllegalDataValue);
  // Both values come from 16-bit fields, so the sum cannot overflow; with 10 registers, start 8
  // and quantity 3 give 11 > 10, exception 02.
  if (start + quantity > registers.size()) return Exception(function, kIllegalDataAddress);
  std::string reply = {static_cast<char>(function), static_cast<char>(2 * quantity)};
  for (unsigned i = 0; i < quantity; ++i) AppendUint16(reply, registers[start + i]);
  return reply;
}

std::optional<std::string> AnswerRtu(std::string_view frame, int slaveAddress,
                                     std::span<const std::uint16_t> registers) {
  // Address, function code and two CRC bytes at the least.
  if (frame.size() < 4) return std::nullopt;
  const std::string_view body = frame.substr(0, frame.size() - 2);
  const modbus::Crc16 crc = modbus::ComputeCrc16(body);
  if (ByteAt(frame, frame.size() - 2) != crc.hi || ByteAt(frame, frame.size() - 1) != crc.lo) {
    return std::nullopt;
  }
  if (ByteAt(frame, 0) != slaveAddress) return std::nullopt;  // another slave's, or a broadcast
  // The slave address is echoed; only the bytes between it and the CRC form the request PDU.
  std::string reply = std::string(1, frame[0]) + AnswerPdu(body.substr(1), registers);
  const modbus::Crc16 replyCrc = modbus::ComputeCrc16(reply);
  reply += static_cast<char>(replyCrc.hi);
  reply += static_cast<char>(replyCrc.lo);
  return reply;
}

std::optional<std::string> AnswerTcp(std::string_view frame, int slaveAddress,
                                     std::span<const std::uint16_t> registers) {
  constexpr std::size_t kHeader = 6;  // transaction id, protocol id, length
  // The frame needs the six-byte header plus a unit id and a function code, and the protocol id
  // must be 0.
  if (frame.size() < kHeader + 2 || Uint16At(frame, 2) != 0) return std::nullopt;
  const std::size_t length = Uint16At(frame, 4);  // unit id and PDU
  // length counts the unit id and the PDU; bytes beyond it are ignored.
  if (length < 2 || kHeader + length > frame.size()) return std::nullopt;
  const std::uint8_t unit = ByteAt(frame, kHeader);
  if (unit != slaveAddress && unit != 0 && unit != 0xFF) return std::nullopt;
  const std::string pdu = AnswerPdu(frame.substr(kHeader + 1, length - 1), registers);
  // Echoes the transaction and protocol ids; the length is recomputed as the reply PDU plus the
  // unit byte.
  std::string reply(frame.substr(0, 4));
  AppendUint16(reply, static_cast<std::uint16_t>(pdu.size() + 1));
  reply += static_cast<char>(unit);
  return reply + pdu;
}

}  // namespace kv::sim
