// The "Gateway" page's read of the whole gateway through the window on fake links: the tables it
// fills ("?" for what a reply lacked), its progress and Cancel, and the link line.
#include <gtest/gtest.h>

#include <map>

#include "app/gateway_page_fixture.h"
#include "app/monitor/monitor_page.h"
#include "gateway/config_layout.h"
#include "modbus/read_request.h"
#include "support/config_sample.h"
#include "support/gateway_texts.h"

namespace kv::test {
namespace {

// The sample gateway, but channel 5's reply lacks its coefficients record.
constexpr int kLackingChannel = 4;

std::map<std::string, std::string> SampleReplies() {
  std::map<std::string, std::string> replies = {{kLinkCheckFrame, kGoodLinkReply},
                                                {"QQQ#QX#", kSampleSystemReply}};
  for (int c = 0; c < gw::kChannelCount; ++c) {
    std::string channelReply = kSampleChannelReplies[static_cast<std::size_t>(c)];
    if (c == kLackingChannel) channelReply.erase(channelReply.find("XISH"));
    replies["QQQ#QQ" + std::to_string(c) + "#"] = channelReply;
  }
  return replies;
}

class GatewayPageReadTest : public GatewayPageTest, public ::testing::WithParamInterface<bool> {
 protected:
  GatewayPageReadTest() {
    reply = [replies = SampleReplies()](const std::string& frame) -> std::optional<std::string> {
      const auto found = replies.find(frame);
      if (found == replies.end()) return std::nullopt;
      return found->second;
    };
  }
};

TEST_P(GatewayPageReadTest, ReadFillsBothTablesAndShowsWhatAReplyLackedAsUnknown) {
  openLink(GetParam());
  EXPECT_EQ(systemCell(gw::key::kWorkingMode), "?");  // nothing known before the read
  read();

  gw::GatewayConfig expected = SampleConfig();
  expected.channels[kLackingChannel].coefficients = {};
  EXPECT_EQ(page->configuration().gateway, expected);
  ASSERT_TRUE(page->reading());
  EXPECT_EQ(*page->reading(), expected);
  EXPECT_EQ(framesFrom(0), (std::vector<std::string>{kLinkCheckFrame, "QQQ#QX#", "QQQ#QQ0#",
                                                     "QQQ#QQ1#", "QQQ#QQ2#", "QQQ#QQ3#", "QQQ#QQ4#",
                                                     "QQQ#QQ5#", "QQQ#QQ6#", "QQQ#QQ7#"}));
  EXPECT_EQ(outcome(), "read: done");
  EXPECT_EQ(page->GatewayProgress->format(), "Reading: done, 10 of 10 steps");
  EXPECT_EQ(page->GatewayProgress->value(), 10);

  // The system table, in the original pages' words.
  EXPECT_EQ(systemCell(gw::key::kWorkingMode), "MODBUS_RTU Mode");
  EXPECT_EQ(systemCell(gw::key::kSlaveAddress), "17");
  EXPECT_EQ(systemCell(gw::key::kRs485BaudRate), "19200");
  EXPECT_EQ(systemCell(gw::key::kRs485Parity), "Odd");
  // The channel table: a row per channel.
  EXPECT_EQ(channelCell(1, gw::key::kEnable), "Close");
  EXPECT_EQ(channelCell(1, gw::key::kInstrumentType), "2)KROHEN_HIFC070");
  EXPECT_EQ(channelCell(1, "dataFormats.current"), "1 IEE754 (FF2 FF1 FF4 FF3)");
  EXPECT_EQ(channelCell(1, "coefficients.variable4"), "12344");
  EXPECT_EQ(channelCell(kSampleCustomChannel, "customMeter.parsing.variable3.dataLength"),
            "8 byte");
  EXPECT_EQ(channelCell(kSampleCustomChannel, "customMeter.readCommand1.bytes"), "01 03 00");
  // A custom meter's settings stay blank for another instrument: they are not unknown.
  EXPECT_EQ(channelCell(1, "customMeter.addressBits"), "");
  for (int k = 1; k <= 4; ++k)
    EXPECT_EQ(channelCell(kLackingChannel, "coefficients.variable" + std::to_string(k)), "?");
  EXPECT_EQ(channelCell(kLackingChannel, gw::key::kPreambleLength), "6");

  // Channel n's registers: 40001 + 10(n - 1) to + 9.
  const ChannelTableModel* channels = page->channelModel();
  EXPECT_EQ(channels->headerData(channels->registersColumn(), Qt::Horizontal).toString(),
            "Registers");
  for (const auto& [channel, range] :
       {std::pair{0, "40001-40010"}, {2, "40021-40030"}, {7, "40071-40080"}})
    EXPECT_EQ(channels->index(channel, channels->registersColumn()).data().toString(), range);

  // The link line names the link and, now, the gateway's version.
  const QString link = page->GatewayLink->text();
  EXPECT_TRUE(link.contains(GetParam() ? "Serial Port COM4, 9600 baud, parity None"
                                       : "IP Ethernet 127.0.0.1:7000"))
      << link.toStdString();
  EXPECT_TRUE(link.contains("Gateway version: KV730-R 1.0")) << link.toStdString();
  // The link is the window's again: its own query runs as always.
  EXPECT_FALSE(form->JobRunning());
  EXPECT_TRUE(page->GatewayRead->isEnabled());
  EXPECT_FALSE(page->GatewayCancel->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(OnEitherLink, GatewayPageReadTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Serial" : "Tcp"; });

TEST_F(GatewayPageTest, ProgressCountsTheStepsAndCancelStopsTheReadTakingNothing) {
  openLink(true);
  page->GatewayRead->click();
  EXPECT_FALSE(page->GatewayRead->isEnabled());
  EXPECT_TRUE(page->GatewayCancel->isEnabled());
  ASSERT_TRUE(serveFrames(3));  // link check, system query, channel 1 query
  EXPECT_EQ(page->GatewayProgress->maximum(), 10);
  EXPECT_EQ(page->GatewayProgress->value(), 3);
  EXPECT_EQ(page->GatewayProgress->format(), "Reading: step 3 of 10, channel 1 query");

  const std::size_t sentBefore = serial.writes.size();
  page->GatewayCancel->click();
  EXPECT_FALSE(page->runner().running());
  EXPECT_EQ(outcome(), "read: cancelled");
  EXPECT_EQ(page->GatewayProgress->format(), "Reading: ended at step 3 of 10, channel 1 query");
  // Nothing of a read that stopped early is taken; nothing more is sent.
  EXPECT_FALSE(page->reading());
  EXPECT_EQ(systemCell(gw::key::kWorkingMode), "?");
  clock.advance(10000);
  EXPECT_EQ(serial.writes.size(), sentBefore);
  EXPECT_TRUE(page->GatewayRead->isEnabled());
  EXPECT_FALSE(page->GatewayCancel->isEnabled());
}

TEST_F(GatewayPageTest, AReadThatGetsNoAnswerSaysWhereItStoppedAndKeepsTheEarlierReading) {
  openLink(true);
  read();
  const gw::GatewayConfig before = page->configuration().gateway;
  reply = [this](const std::string& frame) -> std::optional<std::string> {
    if (frame == "QQQ#QQ3#") return std::nullopt;  // channel 4 stays silent
    return simReply(frame);
  };
  page->GatewayRead->click();
  ASSERT_TRUE(serveJob());
  EXPECT_TRUE(outcome().startsWith("read: channel 4 query: no answer")) << outcome().toStdString();
  EXPECT_TRUE(outcome().endsWith("; nothing of it taken")) << outcome().toStdString();
  EXPECT_EQ(page->configuration().gateway, before);
}

TEST_F(GatewayPageTest, ClosingTheWindowDuringAReadEndsItWithoutAFurtherFrame) {
  openLink(true);
  page->GatewayRead->click();
  ASSERT_TRUE(serveFrames(2));
  const std::size_t sent = serial.writes.size();
  form.reset();  // the page's job reports to a page that is going
  clock.advance(10000);
  EXPECT_EQ(serial.writes.size(), sent);
  EXPECT_EQ(clock.pendingTasks(), 0u);
}

TEST_F(GatewayPageTest, ReadWithTheLinkClosedSendsNothingAndSaysSo) {
  page->GatewayRead->click();
  EXPECT_EQ(outcome(), "read: the link is not open; open it on \"System Parameter\" first");
  EXPECT_FALSE(form->JobRunning());
  EXPECT_TRUE(serial.writes.empty());
  EXPECT_TRUE(page->GatewayLink->text().contains("(not open)"));
}

// The "Monitor" page polls what the last reading says: its slave address, and the channels'
// formats and coefficients without asking the gateway for them again.
TEST_F(GatewayPageTest, TheMonitorPollsWithTheLastReadingsSlaveAndFormats) {
  sim::GatewayState state = gateway.State();
  state.system.slaveAddress = 7;
  gateway = sim::Gateway(state);
  openLink(true);
  read();
  MonitorPage* monitor = form->Monitor();
  EXPECT_EQ(monitor->MonitorSlave->text(), "7");
  for (QCheckBox* box : monitor->MonitorChannels)
    box->setChecked(box == monitor->MonitorChannels[1]);
  const std::size_t before = serial.writes.size();
  monitor->MonitorStart->click();
  ASSERT_TRUE(serveFrames(1));
  EXPECT_EQ(serial.writes.at(before), modbus::RtuReadRequest(7, 10, 10));
  monitor->MonitorStop->click();
}

}  // namespace
}  // namespace kv::test
