// The identity of the HART instrument learned by command 0.
#pragma once
#include <array>
#include <cstdint>

namespace kv::hart {

struct HartIdentity {
  std::uint8_t manufacturerId = 0;
  std::uint8_t deviceType = 0;
  std::uint8_t preambleCount = 0;
  std::array<std::uint8_t, 3> deviceId{};  // most significant first
};

}  // namespace kv::hart
