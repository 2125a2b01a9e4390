// The gateway's command frames in the traffic log's words.
#include "gateway/frame_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace kv::gw {
namespace {

// A frame is named by its leading marker and, for a set command, by its key. A channel query's
// index digit is shown counting from one, and a digit that is no channel index gives plain channel
// query. An unknown key gives plain set command.
TEST(GatewayFrameWords, DescribeTheFramesTheToolSends) {
  const std::pair<std::string, const char*> cases[] = {
      {"PPPPPP#VAR#", "link check"},
      {"QQQ#QX#", "system query"},
      {"QQQ#QQ2#", "channel query 3"},
      {"QQQ#QQ/#", "channel query"},
      {"QQS#MD:1#", "set command MD (working mode)"},
      {"QQS#BA1:30#", "set command BA1 (RS485 baud rate and parity)"},
      {"QQS#DFOT0:00000#", "set command DFOT (data formats)"},
      {"QQS#XISH0:1.000,1.000,1.000,1.000#", "set command XISH (coefficients)"},
      {"QQS#HCS:1#", "set command HCS (transparent-mode channel)"},
      {"QQS#ZZZ#", "set command"},
      {"VLTRAX#PCBSN:00000000,001#", "factory command"},
  };
  for (const auto& [frame, words] : cases) EXPECT_EQ(DescribeFrame(frame), words) << words;
}

// Raw bytes, frames without their closing '#', other text and the empty frame all give nullopt.
TEST(GatewayFrameWords, OtherFramesAreNotTheGateways) {
  for (const std::string& frame :
       {std::string(7, '\xFF') + "\x02\x80", std::string("\x01\x03", 2), std::string("QQQ#QQ"),
        std::string("PPPPPP#VAR"), std::string("hello"), std::string()})
    EXPECT_EQ(DescribeFrame(frame), std::nullopt) << frame;
}

}  // namespace
}  // namespace kv::gw
