// Helpers for the simulator tests: byte strings, hex for readable failures, one exchange.
#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "sim/gateway.h"

namespace kv::sim::test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(static_cast<std::uint8_t>(v)));
  return out;
}

inline std::string Hex(std::string_view bytes) {
  std::string out;
  char digits[4];
  for (char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    out += digits;
  }
  return out;
}

inline std::uint8_t At(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes.at(i)); }

// The time at which the tests read moving values; any fixed moment does.
constexpr double kMoment = 37.25;

// The reply to a request that must be answered ("<silent>" when it was not).
inline std::string Ask(Gateway& gateway, std::string_view request, Transport transport = Transport::Serial,
                       double seconds = kMoment) {
  return gateway.Handle(request, transport, seconds).value_or("<silent>");
}

}  // namespace kv::sim::test
