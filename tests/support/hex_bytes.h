// Frames written in tests as the hex text the displays show ("FF 02 80") or as lists of values,
// turned into bytes for the links and back into hex for readable failures.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

namespace kv::test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(static_cast<std::uint8_t>(v)));
  return out;
}

inline std::string Hex(std::string_view bytes) {
  std::string out;
  char digits[4];
  for (char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ",
                  static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    out += digits;
  }
  return out;
}

inline std::string FromHex(std::string_view text) {
  std::istringstream groups{std::string(text)};
  std::string bytes;
  for (std::string group; groups >> group;)
    bytes.push_back(static_cast<char>(std::strtoul(group.c_str(), nullptr, 16)));
  return bytes;
}

// The display form of a frame written as hex text: every byte followed by one blank.
inline std::string DisplayHex(std::string_view text) {
  std::istringstream groups{std::string(text)};
  std::string shown;
  for (std::string group; groups >> group;) shown += group + ' ';
  return shown;
}

// An RTU frame written as hex text with its CRC-16 appended, computed bit by bit (reflected
// polynomial 0xA001, start 0xFFFF, low-order byte first): independent of the table-driven one.
inline std::string WithModbusCrc(const std::string& hex) {
  std::uint16_t crc = 0xFFFF;
  for (char c : FromHex(hex)) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                      : static_cast<std::uint16_t>(crc >> 1);
  }
  static const char digits[] = "0123456789ABCDEF";
  std::string out = hex;
  for (unsigned byte : {crc & 0xFFu, static_cast<unsigned>(crc >> 8)})
    out += std::string{' ', digits[byte >> 4], digits[byte & 0xF]};
  return out;
}

}  // namespace kv::test
