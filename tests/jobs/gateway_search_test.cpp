// The search for a gateway of unknown rate and parity: the order tried and the wait of each try
// as tables; a plan run against a line that answers only at its own settings, over a port that
// cannot be opened, one that garbles at the wrong parity and one never reached; a stop.
#include "jobs/gateway_search.h"

#include <gtest/gtest.h>

#include <set>

namespace kv::jobs {
namespace {

constexpr int kNone = 0, kOdd = 1, kEven = 2;

TEST(GatewaySearch, TriesEveryRateAndParityMostCommonFirst) {
  const std::vector<LineSetting>& order = SearchOrder();
  const std::vector<LineSetting> first = {
      {9600, kNone},  {19200, kNone}, {9600, kEven}, {9600, kOdd},  {19200, kEven}, {19200, kOdd},
      {38400, kNone}, {57600, kNone}, {4800, kNone}, {2400, kNone}, {1200, kNone}};
  ASSERT_EQ(order.size(), 21u);
  EXPECT_EQ(std::vector<LineSetting>(order.begin(), order.begin() + 11), first);
  std::set<std::pair<int, int>> all;
  for (const LineSetting& l : order) all.insert({l.baudRate, l.parity});
  EXPECT_EQ(all.size(), 21u);  // 7 rates x 3 parities, each once
}

TEST(GatewaySearch, EachTryWaitsForTheWireAtItsRateAndTheGatewaysTurnaround) {
  const struct {
    LineSetting line;
    std::int64_t ms;  // (11 + 48) bytes of 10 or 11 bits, rounded up, + 200 + 100
  } cases[] = {
      {{9600, kNone}, 62 + 300},   // 590 bits
      {{1200, kOdd}, 541 + 300},   // 649 bits
      {{1200, kNone}, 492 + 300},  // 590 bits
      {{57600, kEven}, 12 + 300},  // 649 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TryWaitMs(c.line), c.ms) << LineWords(c.line);
    EXPECT_EQ(LinkCheckTry(c.line).timeout, c.ms);
    EXPECT_EQ(LinkCheckTry(c.line).frame, "PPPPPP#VAR#");
  }
  EXPECT_EQ(LineWords({19200, kOdd}), "19200 odd");
}

// A gateway on port "B" at 19200 even. Port "A" cannot be opened; a UART at the gateway's rate
// but the wrong parity delivers bytes that do not read; "C" is not searched once "B" answered.
struct Line {
  LineSetting gateway{19200, kEven};
  std::string confirm = "QX#BA1:42#MD:1#ADR:001#JTM:050#";

  std::vector<std::string> run(SearchPlan& plan, int limit = 200) {
    std::vector<std::string> progress;
    for (int i = 0; i < limit && plan.step().action != SearchPlan::Action::Done; ++i) {
      const SearchPlan::Step s = plan.step();
      progress.push_back(plan.progressWords());
      switch (s.action) {
        case SearchPlan::Action::Open:
          plan.opened(s.port == "A" ? std::optional<std::string>("permission denied")
                                    : std::nullopt);
          break;
        case SearchPlan::Action::LinkCheck:
          if (s.port == "B" && s.line == gateway)
            plan.linkCheckReplied("QV:V1.0#PCBSN:00000001,001#");
          else if (s.port == "B" && s.line.baudRate == gateway.baudRate)
            plan.linkCheckReplied("\xF0\x0F\x3C");
          else
            plan.linkCheckReplied("");
          break;
        case SearchPlan::Action::Confirm: plan.confirmReplied(confirm); break;
        case SearchPlan::Action::Done: break;
      }
    }
    return progress;
  }
};

TEST(GatewaySearch, FindsTheGatewayPastAPortThatDoesNotOpenAndNotesGarbledAnswers) {
  SearchPlan plan({"A", "B", "C"});
  Line line;
  const std::vector<std::string> progress = line.run(plan);
  EXPECT_EQ(progress.front(), "A at 9600 none, 1 of 63");
  EXPECT_EQ(progress[1], "B at 9600 none, 22 of 63");
  ASSERT_EQ(plan.outcomes().size(), 2u);  // "C" not searched
  EXPECT_EQ(plan.outcomes()[0].kind, PortOutcome::Kind::NotOpened);
  EXPECT_EQ(plan.outcomes()[0].words, "A: not opened: permission denied");
  const PortOutcome* found = plan.found();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->port, "B");
  EXPECT_EQ(found->found, (LineSetting{19200, kEven}));
  EXPECT_EQ(found->version, "V1.0");
  EXPECT_EQ(found->confirmed, true);
  EXPECT_EQ(found->notes, std::vector<std::string>{"something answered at 19200 none, garbled"});
  EXPECT_EQ(found->words,
            "B: found at 19200 even, version V1.0, confirmed by the gateway's settings");
}

TEST(GatewaySearch, SaysWhenNothingAnswersOrTheGatewaysSettingsDisagree) {
  SearchPlan silent({"X"});
  Line line;
  line.run(silent);
  ASSERT_EQ(silent.outcomes().size(), 1u);
  EXPECT_EQ(silent.outcomes()[0].kind, PortOutcome::Kind::NothingAnswered);
  EXPECT_EQ(silent.outcomes()[0].words, "X: nothing answered at any rate and parity");
  EXPECT_EQ(silent.found(), nullptr);

  // A pseudo-terminal cannot tell even from none: the find at "none" is not what the gateway says.
  SearchPlan plan({"B"});
  line.gateway = {19200, kNone};
  line.run(plan);
  ASSERT_NE(plan.found(), nullptr);
  EXPECT_EQ(plan.found()->confirmed, false);
  EXPECT_EQ(plan.found()->words,
            "B: found at 19200 none, version V1.0; but the gateway's settings say 19200 even");
}

TEST(GatewaySearch, AStopEndsThePortUnderWay) {
  SearchPlan plan({"B", "C"});
  Line line;
  line.run(plan, 5);
  plan.stop("stopped by a command on another page");
  EXPECT_EQ(plan.step().action, SearchPlan::Action::Done);
  ASSERT_EQ(plan.outcomes().size(), 1u);
  EXPECT_EQ(plan.outcomes()[0].kind, PortOutcome::Kind::Stopped);
  EXPECT_EQ(plan.outcomes()[0].words, "B: stopped by a command on another page");
}

}  // namespace
}  // namespace kv::jobs
