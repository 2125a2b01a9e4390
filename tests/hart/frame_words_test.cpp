// HART request frames in the traffic log's words, and the command a request carries.
#include "hart/frame_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "bytes.h"

namespace kv::hart {
namespace {

using test::Bytes;
using test::Preambles;

TEST(HartFrameWords, DescribeTheFramesTheToolSends) {
  const std::pair<std::string, const char*> cases[] = {
      {Preambles(7) + Bytes({0x02, 0x80, 0x00, 0x00, 0x82}), "HART command 0"},
      {Preambles(7) + Bytes({0x82, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x03, 0x00, 0x21}),
       "HART command 3"},
      {Preambles(7) + Bytes({0x02, 0x80, 0x0D, 0x00, 0x8F}), "HART command 13"},
      {Preambles(2) + Bytes({0x01, 0x02}), "HART frame"},
      // The command byte has not come yet.
      {Preambles(1) + Bytes({0x02}), "HART frame"},
      {Preambles(5) + Bytes({0x82, 0xA6, 0x06, 0x01, 0x02}), "HART frame"},
  };
  for (const auto& [frame, words] : cases) {
    EXPECT_EQ(DescribeFrame(frame), words) << words;
    // The command a typed frame carries is the one its words name.
    const std::optional<std::uint8_t> command = RequestCommand(frame);
    EXPECT_EQ(command ? "HART command " + std::to_string(*command) : "HART frame", words);
  }
}

TEST(HartFrameWords, NoPreamblesOrNothingAfterThemIsNoHartFrame) {
  for (const std::string& frame :
       {Preambles(5), Bytes({0x02, 0x80, 0x00, 0x00, 0x82}), std::string("hello"), std::string()}) {
    EXPECT_EQ(DescribeFrame(frame), std::nullopt);
    EXPECT_EQ(RequestCommand(frame), std::nullopt);
  }
}

}  // namespace
}  // namespace kv::hart
