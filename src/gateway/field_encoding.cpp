#include "gateway/field_encoding.h"

namespace kv::gw {

namespace {

// Only the low 8 bits of a field byte travel.
char Byte(std::int64_t value) { return static_cast<char>(static_cast<unsigned char>(value & 0xFF)); }

}  // namespace

char IndexChar(int index) { return Byte(0x30 + static_cast<std::int64_t>(index)); }

char ChannelNumberChar(int index) { return Byte(0x31 + static_cast<std::int64_t>(index)); }

char ItemDigit(int firstDigit, int index) {
  return Byte(0x30 + static_cast<std::int64_t>(firstDigit) + index);
}

std::string TwoDigitIndex(int index) { return {Byte(0x30 + index / 10), Byte(0x30 + index % 10)}; }

std::string ThreeDigitNumber(std::int32_t v) {
  return {Byte(0x30 + v / 100), Byte(0x30 + (v / 10) % 10), Byte(0x30 + v % 10)};
}

std::string TwoDigitNumber(std::int32_t v) { return {Byte(0x30 + v / 10), Byte(0x30 + v % 10)}; }

std::string DecimalIndexText(int index) { return std::to_string(index); }

}  // namespace kv::gw
