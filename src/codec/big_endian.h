// Fields of byte strings (one char a byte, any value) read and written most significant byte
// first, as MODBUS and HART carry them.
//
// The readers do not check bounds: every decoder first measures what arrived (a reply may stop
// anywhere) and decides what a missing field means, so the caller checks that bytes i .. i+n-1
// are there before it reads them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The byte at i as unsigned: char may be signed.
constexpr std::uint8_t ByteAt(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

// Bytes i and i+1, the first most significant.
constexpr std::uint16_t Uint16At(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint16_t>(ByteAt(bytes, i) << 8 | ByteAt(bytes, i + 1));
}

// Bytes i .. i+3, the first most significant.
constexpr std::uint32_t Uint32At(std::string_view bytes, std::size_t i) {
  return std::uint32_t{Uint16At(bytes, i)} << 16 | Uint16At(bytes, i + 2);
}

// Two bytes at the end of `out`, most significant first.
inline void AppendUint16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

// Four bytes at the end of `out`, most significant first.
inline void AppendUint32(std::string& out, std::uint32_t value) {
  AppendUint16(out, static_cast<std::uint16_t>(value >> 16));
  AppendUint16(out, static_cast<std::uint16_t>(value & 0xFFFF));
}

}  // namespace kv
