// The unique (long) address of an instrument, as requests carry it and replies echo it.
#pragma once
#include <array>
#include <cstdint>

#include "hart/hart_constants.h"
#include "hart/hart_identity.h"

namespace kv::hart {

using LongAddress = std::array<std::uint8_t, kLongAddressSize>;

// Master bit | (manufacturer id & 0x3F), device type, device id (3 bytes); the burst bit clear.
LongAddress LongAddressOf(bool primaryMaster, const HartIdentity& identity);

}  // namespace kv::hart
