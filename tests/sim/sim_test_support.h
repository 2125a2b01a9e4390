// Helpers for the simulator tests: byte strings, hex for readable failures, one exchange.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/gateway.h"
#include "support/hex_bytes.h"

namespace kv::sim::test {

using kv::test::Bytes;
using kv::test::Hex;

inline std::uint8_t At(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes.at(i));
}

// The time at which the tests read moving values; any fixed moment does.
constexpr double kMoment = 37.25;

// The reply to a request that must be answered ("<silent>" when it was not).
inline std::string Ask(Gateway& gateway, std::string_view request,
                       Transport transport = Transport::Serial, double seconds = kMoment) {
  return gateway.Handle(request, transport, seconds).value_or("<silent>");
}

}  // namespace kv::sim::test
