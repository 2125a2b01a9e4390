// A frame's words as the logging links get them: each protocol asked in turn.
#include "app/frame_words.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "modbus/read_request.h"
#include "support/hex_bytes.h"

namespace kv::test {
namespace {

TEST(FrameWords, EachProtocolNamesItsOwnFramesAndNothingElseIsKnown) {
  const std::pair<std::string, const char*> cases[] = {
      {"QQQ#QQ2#", "channel query 3"},
      {"VLTRAX#PCBSN:00000000,001#", "factory command"},
      {modbus::TcpReadRequest(3, 20, 4), "MODBUS TCP read: unit 3, 4 registers from 40021"},
      {std::string(7, '\xFF') + Bytes({0x02, 0x80, 0x00, 0x00, 0x82}), "HART command 0"},
      // Slave 255 opens like a HART preamble: MODBUS is asked first.
      {modbus::RtuReadRequest(255, 0, 10), "MODBUS RTU read: slave 255, 10 registers from 40001"},
      {"hello", "unrecognised frame"},
      {"", "unrecognised frame"},
  };
  for (const auto& [frame, words] : cases) EXPECT_EQ(DescribeFrame(frame), words) << words;
}

}  // namespace
}  // namespace kv::test
