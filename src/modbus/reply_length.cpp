/*
 * Tells a receiver from a reply's first bytes how long the whole frame will be, so it knows when
 * to stop collecting. Each function answers needMore until the bytes that decide the length have
 * arrived, then gives the known total, or unknown for a function it cannot size.
 */
#include "modbus/reply_length.h"

#include <cstdint>

#include "modbus/modbus_constants.h"

namespace kv::modbus {
namespace {

std::uint8_t At(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

constexpr std::size_t kFunctionAt = 1;
constexpr std::size_t kByteCountAt = 2;
constexpr std::size_t kLengthFieldAt = 4;

}  // namespace

FrameLength RtuReplyLength(std::string_view received) {
  // Two bytes are needed before the function code can be read.
  if (received.size() <= kFunctionAt) return FrameLength::needMore();
  const std::uint8_t function = At(received, kFunctionAt);
  // Any function with bit 7 set is sized as an exception reply, whatever its low bits.
  if (function & kExceptionBit) return FrameLength::known(kRtuReplyOverhead);
  if (function != kReadHoldingRegisters) return FrameLength::unknown();
  if (received.size() <= kByteCountAt) return FrameLength::needMore();
  // E.g. byte count 6 (3 registers) gives 11 bytes.
  return FrameLength::known(kRtuReplyOverhead + At(received, kByteCountAt));
}

FrameLength TcpReplyLength(std::string_view received) {
  if (received.size() < kMbapLengthEnd) return FrameLength::needMore();
  // The two bytes are combined high byte first, e.g. 00 09 gives 9 and a frame of 15 bytes.
  const std::size_t following = static_cast<std::size_t>(At(received, kLengthFieldAt)) << 8 |
                                At(received, kLengthFieldAt + 1);
  return FrameLength::known(kMbapLengthEnd + following);
}

}  // namespace kv::modbus
