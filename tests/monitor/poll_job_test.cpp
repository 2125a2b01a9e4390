// Polling as a job: the pace of the polls, the bound in polls or time, MODBUS TCP's counting
// transaction ids, every kind of bad read told in words while the polls go on, replies that end
// at their length however they are split, and the statistics of it all.
#include "monitor/poll_job.h"

#include <gtest/gtest.h>

#include "modbus/read_request.h"
#include "monitor/poll_statistics.h"
#include "poll_rig.h"

namespace kv::monitor {
namespace {

using jobs::LinkKind;
using test::PollRig;
using test::ReplyTo;

// Expected registers are built with the same RegisterAt formula the rig answers with, so they
// match only if the job read the right addresses.
std::vector<std::uint16_t> Registers(int start, int count) {
  std::vector<std::uint16_t> registers;
  for (int a = start; a < start + count; ++a) registers.push_back(test::RegisterAt(a));
  return registers;
}

// Send times follow from interval and turnaround: interval 0 sends each poll at the previous
// reply's end (10, 20, 30); a 250 ms poll against a 100 ms interval sends the next at once; with
// duration 2500 a fourth poll at 3000 falls outside the time.
TEST(PollJob, PollsKeepTheirPaceUntilTheCountOrTheTimeRunsOut) {
  const struct {
    const char* name;
    PollSetup setup;
    Millis turnaround;
    std::vector<Millis> sent;
  } cases[] = {
      {"every second, three polls",
       {.channels = {0}, .interval = 1000, .polls = 3},
       10,
       {0, 1000, 2000}},
      {"as fast as possible: each as the last reply ends",
       {.channels = {0}, .interval = 0, .polls = 4},
       10,
       {0, 10, 20, 30}},
      {"a poll longer than the interval: the next at once",
       {.channels = {0}, .interval = 100, .polls = 3},
       250,
       {0, 250, 500}},
      {"for 2.5 s at one a second",
       {.channels = {0}, .interval = 1000, .duration = 2500},
       10,
       {0, 1000, 2000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PollRig rig(LinkKind::Serial);
    rig.turnaround = c.turnaround;
    rig.start(c.setup);
    // Ten seconds is long enough for every case to finish all its polls.
    rig.clock.advance(10000);
    EXPECT_EQ(rig.sendTimes(), c.sent);
    ASSERT_EQ(rig.polls.size(), c.sent.size());
    for (std::size_t i = 0; i < rig.polls.size(); ++i) {
      // Polls are numbered from 1 and each records when it went out.
      EXPECT_EQ(rig.polls[i].number, static_cast<long long>(i + 1));
      EXPECT_EQ(rig.polls[i].startedAt, c.sent[i]);
    }
    ASSERT_TRUE(rig.report);
    // A job bounded by count or duration ends as Finished, not Stopped.
    EXPECT_EQ(rig.report->end, engine::JobEnd::Finished);
  }
}

TEST(PollJob, EachPollReadsItsPlanWithRtuOnSerialAndCountingTransactionIdsOnTcp) {
  PollRig serial(LinkKind::Serial);
  // Channels 2 and 0 are given out of order; the plan reads registers 0 to 29 in one request, over
  // the unchosen channel 1 as well.
  serial.start({.slave = 17, .channels = {2, 0}, .interval = 500, .polls = 2});
  serial.clock.advance(2000);
  ASSERT_EQ(serial.sent.size(), 2u);
  EXPECT_EQ(serial.sent[0].frame, modbus::RtuReadRequest(17, 0, 30));
  ASSERT_EQ(serial.polls.size(), 2u);
  ASSERT_EQ(serial.polls[0].reads.size(), 1u);
  const PollRead& read = serial.polls[0].reads[0];
  EXPECT_EQ(read.status, ReadStatus::Good);
  EXPECT_EQ(read.words, "");
  // The planned read lists its channels in ascending order.
  EXPECT_EQ(read.planned, (PlannedRead{0, 30, {0, 2}}));
  EXPECT_EQ(read.registers, Registers(0, 30));

  PollRig tcp(LinkKind::Tcp);
  // All eight channels make one 80-register read, starting at address 0.
  tcp.start({.slave = 1, .channels = {0, 1, 2, 3, 4, 5, 6, 7}, .interval = 0, .polls = 3});
  tcp.clock.advance(2000);
  ASSERT_EQ(tcp.sent.size(), 3u);
  // Transaction ids start at 1 and rise by one with each request.
  for (std::uint16_t id = 1; id <= 3; ++id)
    EXPECT_EQ(tcp.sent[id - 1].frame, modbus::TcpReadRequest(1, 0, 80, id));
  ASSERT_EQ(tcp.polls.size(), 3u);
  EXPECT_EQ(tcp.polls[2].reads[0].registers, Registers(0, 80));
}

TEST(PollJob, BadReadsAreToldInWordsAndThePollsGoOn) {
  // Wraps a fixed reply into an Answer that ignores the frame it answers.
  const auto one = [](std::string reply) {
    return [reply](const std::string&) { return std::vector<std::string>{reply}; };
  };
  const struct {
    const char* name;
    LinkKind link;
    PollRig::Answer answer;
    ReadStatus status;
    std::string words;
  } cases[] = {
      {"exception", LinkKind::Serial,
       [](const std::string& frame) { return std::vector<std::string>{ReplyTo(frame, 2)}; },
       ReadStatus::Exception, "exception 2: illegal data address"},
      {"exception over TCP", LinkKind::Tcp,
       [](const std::string& frame) { return std::vector<std::string>{ReplyTo(frame, 4)}; },
       ReadStatus::Exception, "exception 4: slave device failure"},
      {"CRC wrong", LinkKind::Serial,
       [](const std::string& frame) {
         std::string reply = ReplyTo(frame);
         // Flipping the lowest bit of the last byte spoils the CRC while the length stays right,
         // so only the CRC check can reject it.
         reply.back() = static_cast<char>(reply.back() ^ 0x01);
         return std::vector<std::string>{reply};
       },
       ReadStatus::CrcError, ""},
      {"silence", LinkKind::Serial, [](const std::string&) { return std::vector<std::string>{}; },
       ReadStatus::TimeOut, "no reply within 3000 ms"},
      {"half a reply", LinkKind::Tcp,
       [](const std::string& frame) {
         const std::string reply = ReplyTo(frame);
         // Ten registers over TCP make 6 + 1 + 1 + 1 + 20 = 29 bytes; half of that, rounded down,
         // is 14, as the expected words say.
         return std::vector<std::string>{reply.substr(0, reply.size() / 2)};
       },
       ReadStatus::TimeOut, "reply incomplete: 14 of 29 bytes came within 3000 ms"},
      {"another slave", LinkKind::Serial,
       one(kv::test::FromHex(kv::test::WithModbusCrc("02 83 02"))), ReadStatus::BadReply,
       "reply from slave 2, the request went to 1"},
      {"an earlier transaction", LinkKind::Tcp,
       one(kv::test::FromHex("00 09 00 00 00 03 01 83 02")), ReadStatus::BadReply,
       "transaction id 9, the request had 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PollRig rig(c.link);
    rig.answer = c.answer;
    // No slave is given here; the expected words show the request going to slave 1.
    rig.start({.channels = {0}, .interval = 1000, .polls = 2});
    // 20000 ms leaves room for two 3000 ms time-outs and the 1000 ms interval.
    rig.clock.advance(20000);
    ASSERT_EQ(rig.polls.size(), 2u);  // the second poll came all the same
    const PollRead& read = rig.polls[0].reads.at(0);
    EXPECT_EQ(read.status, c.status);
    if (c.status == ReadStatus::CrcError) {
      // The CRC words go on with the computed value after a fixed prefix, so only the prefix is
      // checked.
      EXPECT_EQ(read.words.rfind("CRC wrong: computed ", 0), 0u) << read.words;
    } else {
      EXPECT_EQ(read.words, c.words);
    }
    // A bad read keeps no registers, whatever bytes came.
    EXPECT_TRUE(read.registers.empty());
  }
}

// A reply is complete when its length says so, wherever the link cuts it: at every point of an
// 80-register reply, on both links, the read ends as its last byte arrives, not after a gap.
TEST(PollJob, RepliesEndAtTheirLengthWhereverTheyAreSplit) {
  for (LinkKind link : {LinkKind::Serial, LinkKind::Tcp}) {
    // RTU has slave, function, byte count, 160 data bytes and 2 CRC bytes = 165; TCP has 6 header
    // bytes, unit, function, byte count and 160 data bytes = 169.
    const std::size_t size = link == LinkKind::Serial ? 5 + 160 : 9 + 160;
    // Cuts run from 1 to size - 1, so both pieces always hold at least one byte.
    for (std::size_t cut = 1; cut < size; ++cut) {
      SCOPED_TRACE((link == LinkKind::Serial ? "RTU cut at " : "TCP cut at ") +
                   std::to_string(cut));
      PollRig rig(link);
      rig.pieceGap = 7;
      rig.answer = [cut](const std::string& frame) {
        const std::string reply = ReplyTo(frame);
        return std::vector<std::string>{reply.substr(0, cut), reply.substr(cut)};
      };
      rig.start({.channels = {0, 1, 2, 3, 4, 5, 6, 7}, .interval = 0, .polls = 2});
      rig.clock.advance(1000);
      ASSERT_EQ(rig.polls.size(), 2u);
      const PollRead& read = rig.polls[0].reads.at(0);
      ASSERT_EQ(read.status, ReadStatus::Good) << read.words;
      EXPECT_EQ(read.registers, Registers(0, 80));
      // With turnaround 10 and pieceGap 7, the first piece lands at 10 and the second at 17. A
      // response time of 17 shows the read ended on its last byte rather than after a further gap.
      EXPECT_EQ(read.exchange.responseTime, 17);
      // The next poll went out the moment the reply was whole.
      EXPECT_EQ(rig.sendTimes(), (std::vector<Millis>{0, 17}));
    }
  }
}

// Turnaround 500, interval 1000 and no bound: poll 1 is sent at 0 and answered at 500, poll 2 is
// sent at 1000 with its reply due at 1500, and the stop at 1200 falls between.
TEST(PollJob, APollCutShortByAStopIsNotReported) {
  PollRig rig(LinkKind::Serial);
  rig.turnaround = 500;
  rig.start({.channels = {0}, .interval = 1000});
  rig.clock.advance(1200);  // the first poll done, the second under way
  rig.engine.stop("enough");
  rig.clock.advance(5000);
  EXPECT_EQ(rig.polls.size(), 1u);
  ASSERT_TRUE(rig.report);
  EXPECT_EQ(rig.report->end, engine::JobEnd::Stopped);
  // Both requests went out; only the finished first poll reaches the polls list.
  EXPECT_EQ(rig.sent.size(), 2u);
}

TEST(PollStatistics, CountsEveryRequestByWhatCameAndTimesTheWholeReplies) {
  PollRig rig(LinkKind::Serial);
  int n = 0;
  // Good at 10 ms, an exception at 10 ms, silence, a wrong CRC at 30 ms, good at 20 ms.
  rig.answer = [&n, &rig](const std::string& frame) -> std::vector<std::string> {
    // n counts requests from 0; request 0 and the default answer in the rig's default 10 ms.
    switch (n++) {
      case 1: return {ReplyTo(frame, 2)};
      case 2: return {};
      case 3: {
        // The rig reads turnaround only after calling the answer, so setting it here delays this
        // very reply to 30 ms.
        rig.turnaround = 30;
        std::string reply = ReplyTo(frame);
        reply.back() = static_cast<char>(~reply.back());
        return {reply};
      }
      // Request 4 is good at 20 ms.
      case 4: rig.turnaround = 20; return {ReplyTo(frame)};
      default: return {ReplyTo(frame)};
    }
  };
  rig.start({.channels = {0}, .interval = 0, .polls = 5});
  rig.clock.advance(10000);
  PollStatistics statistics;
  // Polls are added in order, so the last response comes from the fifth.
  for (const Poll& poll : rig.polls) statistics.add(poll);

  EXPECT_EQ(statistics.requests, 5);
  EXPECT_EQ(statistics.good, 2);
  EXPECT_EQ(statistics.exceptions, 1);
  EXPECT_EQ(statistics.timeOuts, 1);
  EXPECT_EQ(statistics.crcErrors, 1);
  EXPECT_EQ(statistics.otherErrors, 0);
  EXPECT_EQ(statistics.lastResponse, 20);
  EXPECT_EQ(statistics.minResponse, 10);
  EXPECT_EQ(statistics.maxResponse, 30);
  // Only replies that came are timed, exceptions and bad CRCs included: 10, 10, 30 and 20 ms give
  // a mean of 70 / 4 = 17.5. The silent request counts as a time-out with no time.
  EXPECT_DOUBLE_EQ(*statistics.meanResponse(), 17.5);
  EXPECT_EQ(statistics.text(),
            "requests 5, good 2, time-outs 1, CRC errors 1, exceptions 1, other 0; response time "
            "last 20 ms, min 10 ms, mean 17.5 ms, max 30 ms");
  // Statistics with no requests print each time as a dash.
  EXPECT_EQ(PollStatistics{}.text(),
            "requests 0, good 0, time-outs 0, CRC errors 0, exceptions 0, other 0; response time "
            "last -, min -, mean -, max -");
}

// On the loopback a reply often comes within the millisecond of its request: 0 ms is a response
// time like any other, and the fastest.
TEST(PollStatistics, AReplyWithinTheMillisecondCountsAsZeroMilliseconds) {
  PollRig rig(LinkKind::Tcp);
  const Millis turnarounds[] = {0, 8, 0};
  std::size_t n = 0;
  rig.answer = [&](const std::string& frame) -> std::vector<std::string> {
    // The three requests get turnarounds 0, 8 and 0 in turn.
    rig.turnaround = turnarounds[n++ % std::size(turnarounds)];
    return {ReplyTo(frame)};
  };
  rig.start({.channels = {0}, .interval = 0, .polls = 3});
  rig.clock.advance(1000);
  ASSERT_EQ(rig.polls.size(), 3u);
  PollStatistics statistics;
  for (const Poll& poll : rig.polls) statistics.add(poll);

  EXPECT_EQ(statistics.good, 3);
  EXPECT_EQ(statistics.responses, 3);
  EXPECT_EQ(statistics.lastResponse, 0);
  EXPECT_EQ(statistics.minResponse, 0);
  EXPECT_EQ(statistics.maxResponse, 8);
  // The mean of 8 / 3 = 2.67 is shown to one decimal as 2.7.
  EXPECT_EQ(statistics.text(),
            "requests 3, good 3, time-outs 0, CRC errors 0, exceptions 0, other 0; response time "
            "last 0 ms, min 0 ms, mean 2.7 ms, max 8 ms");
}

}  // namespace
}  // namespace kv::monitor
