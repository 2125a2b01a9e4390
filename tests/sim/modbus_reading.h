// The gateway's registers read as a master reads them in MODBUS mode.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gateway/system_frames.h"
#include "modbus/read_request.h"
#include "modbus/register_values.h"
#include "modbus/reply_check.h"
#include "sim/registers.h"
#include "sim_test_support.h"

namespace kv::sim::test {

constexpr int kSlave = 1;

// All 80 registers.
inline std::vector<std::uint16_t> ReadAllRegisters(Gateway& gateway) {
  const std::string request = modbus::RtuReadRequest(kSlave, 0, kRegisterCount);
  const modbus::ReadReplyCheck check =
      modbus::CheckReadReply(*modbus::ParseReadRequest(request), Ask(gateway, request));
  EXPECT_TRUE(check.wellFormed()) << check.framing;
  EXPECT_EQ(check.registers.size(), static_cast<std::size_t>(kRegisterCount));
  return check.registers;
}

// The loop current the gateway publishes for `channel`, in MODBUS mode, in the factory's data
// format (a float, high word first); the gateway is put back into transparent mode after.
inline double PublishedCurrent(Gateway& gateway, int channel) {
  EXPECT_EQ(Ask(gateway, gw::WorkingModeFrame(1)), "OK");
  const std::vector<std::uint16_t> registers = ReadAllRegisters(gateway);
  EXPECT_EQ(Ask(gateway, gw::WorkingModeFrame(0)), "OK");
  const std::size_t at = static_cast<std::size_t>(channel * kRegistersPerChannel);
  if (registers.size() < at + 2) return -1;
  return modbus::PairValue(registers[at], registers[at + 1], *modbus::DataFormatAt(0));
}

}  // namespace kv::sim::test
