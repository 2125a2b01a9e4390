// The bytes that frame every HART message, requests and replies alike.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hart {

constexpr std::uint8_t kPreambleByte = 0xFF;
// Master to slave: short frame (polling address) and long frame (unique address).
constexpr std::uint8_t kShortRequestDelimiter = 0x02;
constexpr std::uint8_t kLongRequestDelimiter = 0x82;
// Slave to master: the replies to the short and the long requests.
constexpr std::uint8_t kShortReplyDelimiter = 0x06;
constexpr std::uint8_t kLongReplyDelimiter = 0x86;
// The address after the delimiter: a polling address in a short frame, the unique address
// (manufacturer and device type, device id) in a long one.
constexpr std::size_t kShortAddressSize = 1;
constexpr std::size_t kLongAddressSize = 5;
// The first address byte: the master that sends (primary or secondary), the burst bit of an
// instrument in burst mode, and in a long address only the low six bits of the manufacturer id
// (a wider id would address another device).
constexpr std::uint8_t kPrimaryMasterBit = 0x80;
constexpr std::uint8_t kBurstModeBit = 0x40;
constexpr std::uint8_t kManufacturerAddressMask = 0x3F;
// The byte count is one byte: the data after it (status bytes included) is at most this long.
constexpr std::size_t kMaxByteCount = 255;
// The single an instrument sends for a variable it does not have (7F A0 00 00, a NaN); a
// MODBUS reader meets it where the gateway passes the value on.
constexpr std::uint32_t kNotUsedBits = 0x7FA00000;

// The first status byte of a reply: with this bit, a communication error whose other bits name
// it; without, the command's response code.
constexpr std::uint8_t kCommunicationError = 0x80;
// The field device status (a reply's second status byte): the instrument has more to say in
// command 48; a write changed its configuration (until command 38); its loop current does not
// follow the process (fixed by command 40, or parked in multidrop).
constexpr std::uint8_t kMoreStatusAvailableBit = 0x10;
constexpr std::uint8_t kConfigurationChangedBit = 0x40;
constexpr std::uint8_t kLoopCurrentFixedBit = 0x08;

// Command 15's write-protect code (250: the instrument has no write protection).
constexpr std::uint8_t kNotWriteProtected = 0;
constexpr std::uint8_t kWriteProtected = 1;

// The long tag (commands 20 and 22) came with this HART revision.
constexpr int kLongTagRevision = 6;

}  // namespace kv::hart
