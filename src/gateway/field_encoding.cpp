/*
 * Turns gateway selections and numbers into frame characters by adding each index or decimal place
 * to the ASCII code of '0' and keeping the low byte, so nothing here checks a range.
 */
#include "gateway/field_encoding.h"

namespace kv::gw {

namespace {

// Only the low 8 bits of a field byte travel.
char Byte(std::int64_t value) {
  return static_cast<char>(static_cast<unsigned char>(value & 0xFF));
}

}  // namespace

char IndexChar(Selection choice) { return Byte(0x30 + static_cast<std::int64_t>(choice.index)); }

char ChannelNumberChar(Selection channel) {
  return Byte(0x31 + static_cast<std::int64_t>(channel.index));
}

char ItemDigit(int firstDigit, Selection choice) {
  return Byte(0x30 + static_cast<std::int64_t>(firstDigit) + choice.index);
}

std::string TwoDigitIndex(Selection choice) {
  // Index 12 gives '1' then '2'; index 7 gives "07".
  return {Byte(0x30 + choice.index / 10), Byte(0x30 + choice.index % 10)};
}

std::string ThreeDigitNumber(std::int32_t v) {
  return {Byte(0x30 + v / 100), Byte(0x30 + (v / 10) % 10), Byte(0x30 + v % 10)};
}

std::string TwoDigitNumber(std::int32_t v) { return {Byte(0x30 + v / 10), Byte(0x30 + v % 10)}; }

std::string DecimalIndexText(Selection channel) { return std::to_string(channel.index); }

}  // namespace kv::gw
