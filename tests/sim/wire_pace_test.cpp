// The serial line's pace on the pseudo-terminal: byte times at a baud rate, the silence that
// ends a request, and when each reply byte has come.
#include "sim/wire_pace.h"

#include <gtest/gtest.h>

namespace kv::sim {
namespace {

TEST(WirePace, ByteTimesSilenceAndTheReplysBytesAtTheLinesPace) {
  const struct {
    int baud;
    double byteMs, silenceMs;
  } rates[] = {
      {9600, 1.0416667, 3.6458333},  // 3.5 byte times
      {19200, 0.5208333, 1.8229167},
      {57600, 0.1736111, 1.75},  // never below 1.75 ms
  };
  for (const auto& r : rates) {
    SCOPED_TRACE(r.baud);
    const WirePace pace{r.baud, 5};
    EXPECT_NEAR(pace.byteMs(), r.byteMs, 1e-6);
    EXPECT_NEAR(pace.silenceMs(), r.silenceMs, 1e-6);
  }

  // 80 registers at 9600 baud: an 8-byte request, 5 ms, then 165 bytes.
  const WirePace pace{9600, 5};
  const std::vector<double> times = pace.replyByteTimes(8, 165);
  ASSERT_EQ(times.size(), 165u);
  EXPECT_NEAR(times.front(), 9 * 1.0416667 + 5, 1e-5);
  EXPECT_NEAR(times[1] - times[0], 1.0416667, 1e-6);
  EXPECT_NEAR(times.back(), 173 * 1.0416667 + 5, 1e-4);
  EXPECT_NEAR(pace.exchangeMs(8, 165), times.back(), 1e-9);

  EXPECT_FALSE(WirePace{}.paced());
  EXPECT_EQ(WirePace{}.replyByteTimes(8, 3), (std::vector<double>{0, 0, 0}));
}

}  // namespace
}  // namespace kv::sim
