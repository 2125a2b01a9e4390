// MODBUS read requests in the traffic log's words.
#include "modbus/frame_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "modbus/read_request.h"
#include "support/hex_bytes.h"

namespace kv::modbus {
namespace {

using kv::test::Bytes;

// Register numbers count from 40001, so start address 0 reads as 40001 and 99 as 40100; RTU frames
// name a slave, TCP frames a unit.
TEST(ModbusFrameWords, DescribeTheReadRequests) {
  const std::pair<std::string, const char*> cases[] = {
      {RtuReadRequest(1, 0, 10), "MODBUS RTU read: slave 1, 10 registers from 40001"},
      {TcpReadRequest(3, 20, 4), "MODBUS TCP read: unit 3, 4 registers from 40021"},
      {RtuReadRequest(255, 99, 125), "MODBUS RTU read: slave 255, 125 registers from 40100"},
  };
  for (const auto& [frame, words] : cases) EXPECT_EQ(DescribeFrame(frame), words) << words;
}

TEST(ModbusFrameWords, OtherFramesAreNoReadRequests) {
  std::string badCrc = RtuReadRequest(1, 0, 10);
  badCrc.back() = static_cast<char>(badCrc.back() ^ 1);
  // A flipped CRC bit, an RTU frame one byte short, a bare reply header, text and an empty string
  // all give nullopt.
  for (const std::string& frame :
       {badCrc, RtuReadRequest(1, 0, 10).substr(0, 7), Bytes({0x01, 0x03, 0x14}),
        std::string("QQQ#QX#"), std::string()})
    EXPECT_EQ(DescribeFrame(frame), std::nullopt);
}

}  // namespace
}  // namespace kv::modbus
