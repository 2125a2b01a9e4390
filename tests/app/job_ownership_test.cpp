// A job of the exchange engine on the window's link: it owns the link while it runs, the
// window's intake sees none of its replies, and an operator command stops it first and then
// runs as it always does.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/exchange.h"
#include "engine/job.h"
#include "support/form_fixture.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

constexpr char kSystemReply[] = "QX BA1:31 MD:1 ADR:012 JTM:050";

// A job of gateway text queries, each ended by the quiet gap; what it reports is kept.
class JobOwnershipTest : public FormTest {
 protected:
  engine::Job queries(std::vector<std::string> frames) {
    std::vector<engine::Exchange> exchanges;
    for (std::string& frame : frames) {
      engine::Exchange e;
      e.name = "query";
      e.frame = std::move(frame);
      e.quietGap = engine::kSerialQuietGap;
      exchanges.push_back(std::move(e));
    }
    engine::Job job;
    job.name = "test job";
    job.next = engine::InOrder(std::move(exchanges));
    job.onResult = [this](const engine::ExchangeResult& r) { results.push_back(r); };
    job.onDone = [this](const engine::JobReport& r) { report = r; };
    return job;
  }

  // The window's own system query, answered, decoded: it runs exactly as without a job.
  void expectWindowSystemQueryWorks(const std::function<void(const std::string&)>& answer) {
    form->Edit6->clear();
    form->Button23->click();
    EXPECT_EQ(form->Request.PendingRequest, RequestKind::SystemQuery);
    EXPECT_EQ(form->Edit8->text(), "QQQ#QX#");
    answer(kSystemReply);
    clock.advance(1000);
    EXPECT_EQ(form->Memo10->toPlainText(), kSystemReply);
    EXPECT_EQ(form->Edit6->text(), "050");
  }

  std::vector<engine::ExchangeResult> results;
  std::optional<engine::JobReport> report;
};

TEST_F(JobOwnershipTest, OnTheSerialLinkTheJobTakesItsRepliesAndTheWindowSeesNone) {
  openSerial();
  ASSERT_TRUE(form->RunJob(queries({"QQQ#QX#", "QQQ#QQ0#"})));
  EXPECT_FALSE(form->RunJob(queries({"PPPPPP#VAR#"})));  // one job at a time
  clock.runDue();
  ASSERT_EQ(serial.writes, std::vector<std::string>{"QQQ#QX#"});
  serial.deliver(kSystemReply);
  clock.advance(150);
  ASSERT_EQ(serial.writes.size(), 2u);
  serial.deliver("QQ HART0:1,1,02,5,010");
  clock.advance(1000);

  ASSERT_TRUE(report);
  EXPECT_EQ(report->end, engine::JobEnd::Finished);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].reply, kSystemReply);
  EXPECT_EQ(results[1].reply, "QQ HART0:1,1,02,5,010");
  // Nothing of it reached the window's displays, request state or decoders.
  EXPECT_TRUE(form->Memo10->toPlainText().isEmpty());
  EXPECT_TRUE(form->Edit8->text().isEmpty());
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
  EXPECT_TRUE(form->Edit6->text().isEmpty());
  EXPECT_FALSE(form->JobRunning());
  // The link is the window's again.
  expectWindowSystemQueryWorks([&](const std::string& reply) { serial.deliver(reply); });
}

TEST_F(JobOwnershipTest, AnOperatorCommandStopsTheJobAndThenRunsAsAlways) {
  openSerial();
  ASSERT_TRUE(form->RunJob(queries({"QQQ#QQ0#", "QQQ#QQ1#"})));
  clock.runDue();
  ASSERT_EQ(serial.writes.size(), 1u);

  expectWindowSystemQueryWorks([&](const std::string& reply) { serial.deliver(reply); });
  ASSERT_TRUE(report);
  EXPECT_EQ(report->end, engine::JobEnd::Stopped);
  EXPECT_EQ(report->words, TForm1::kStoppedByCommand);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, engine::Outcome::Stopped);
  // The job's frame, then the window's; the job sent nothing more.
  EXPECT_EQ(serial.writes, (std::vector<std::string>{"QQQ#QQ0#", "QQQ#QX#"}));
  clock.advance(5000);
  EXPECT_EQ(serial.writes.size(), 2u);
}

TEST_F(JobOwnershipTest, OnTcpTheJobReadsItsRepliesAndAClickOnTheLinkButtonsStopsIt) {
  selectLink(TForm1::kTcpLinkItem);
  connectTcp();
  ASSERT_TRUE(form->RunJob(queries({"QQQ#QX#"})));
  clock.runDue();
  ASSERT_EQ(tcp.sentBuf, std::vector<std::string>{"QQQ#QX#"});
  tcp.arrive(kSystemReply);
  clock.advance(1000);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->end, engine::JobEnd::Finished);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].reply, kSystemReply);
  EXPECT_TRUE(form->Memo10->toPlainText().isEmpty());

  expectWindowSystemQueryWorks([&](const std::string& reply) { tcp.arrive(reply); });

  report.reset();
  ASSERT_TRUE(form->RunJob(queries({"QQQ#QQ0#"})));
  clock.runDue();
  form->Button11->click();  // "Disconnect"
  ASSERT_TRUE(report);
  EXPECT_EQ(report->words, TForm1::kStoppedByCommand);
  EXPECT_EQ(form->Label146->text(), "disconnected state");
}

}  // namespace
}  // namespace kv::test
