// The function codes, exception codes and sizes that frame MODBUS read requests and their replies.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::modbus {

constexpr std::uint8_t kReadHoldingRegisters = 0x03;
// Set in the function code of an exception reply.
constexpr std::uint8_t kExceptionBit = 0x80;
// Exception codes a slave answers a read with.
constexpr std::uint8_t kIllegalFunction = 0x01;
constexpr std::uint8_t kIllegalDataAddress = 0x02;
constexpr std::uint8_t kIllegalDataValue = 0x03;
// The most registers one read may ask for.
constexpr int kMaxReadQuantity = 125;

// RTU: slave, function, byte count (or exception code) and the two CRC bytes: all of a reply
// besides its register data.
constexpr std::size_t kRtuReplyOverhead = 5;
// TCP: transaction id, protocol id and the length field, which counts the bytes after it.
constexpr std::size_t kMbapLengthEnd = 6;
// The whole MBAP header, unit id included.
constexpr std::size_t kMbapSize = 7;

}  // namespace kv::modbus
