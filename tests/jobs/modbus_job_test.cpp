// One MODBUS read as a job: RTU on serial, TCP with transaction ids counting up, a reply to
// another transaction taken for what it is, an exception as a refusal; and what the registers
// mean with each channel's formats and coefficients.
#include "jobs/modbus_job.h"

#include <gtest/gtest.h>

#include "jobs/register_meaning.h"
#include "modbus/read_request.h"
#include "support/config_sample.h"
#include "support/hex_bytes.h"
#include "support/scripted_gateway.h"

namespace kv::jobs {
namespace {

using test::FromHex;
using test::ScriptedGateway;

std::optional<ModbusReadResult> Read(ScriptedGateway& gateway, LinkKind link,
                                     const ModbusRead& read, TransactionIds& ids) {
  std::optional<ModbusReadResult> result;
  gateway.run(ModbusReadJob(link, read, ids, [&result](const ModbusReadResult& r) { result = r; }));
  return result;
}

// Registers 0 and 1 hold 0x42F6 0xE979 (123.456 as a float, high word first).
const std::string kTcpReplyTo1 = FromHex("00 01 00 00 00 07 01 03 04 42 F6 E9 79");
const std::string kTcpReplyTo2 = FromHex("00 02 00 00 00 07 01 03 04 42 F6 E9 79");

TEST(ModbusReadJob, TcpTransactionIdsCountUpFromOneAndTellRepliesApart) {
  TransactionIds ids;
  // The gateway answers every request with transaction 1's reply.
  ScriptedGateway gateway([](const std::string&) { return kTcpReplyTo1; });
  const ModbusRead read{1, 0, 2};
  const std::optional<ModbusReadResult> first = Read(gateway, LinkKind::Tcp, read, ids);
  const std::optional<ModbusReadResult> second = Read(gateway, LinkKind::Tcp, read, ids);

  EXPECT_EQ(gateway.framesSent(), (std::vector<std::string>{modbus::TcpReadRequest(1, 0, 2, 1),
                                                            modbus::TcpReadRequest(1, 0, 2, 2)}));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->status.done()) << first->status.words;
  ASSERT_TRUE(first->reply);
  EXPECT_EQ(first->reply->registers, (std::vector<std::uint16_t>{0x42F6, 0xE979}));
  EXPECT_EQ(second->status.kind, JobStatus::Kind::BadReply);
  EXPECT_EQ(second->status.words, "MODBUS read: foreign (transaction id 1, the request had 2)");
  EXPECT_FALSE(second->reply);
  EXPECT_EQ(ids.next(), 3);
}

TEST(ModbusReadJob, RtuOnSerialEndsAtItsLengthAndTakesAnExceptionAsARefusal) {
  const struct {
    const char* name;
    std::string reply;
    JobStatus::Kind kind;
    std::string words;
  } cases[] = {
      {"registers", FromHex(test::WithModbusCrc("01 03 04 42 F6 E9 79")), JobStatus::Kind::Done,
       ""},
      {"exception", FromHex(test::WithModbusCrc("01 83 02")), JobStatus::Kind::Refused,
       "MODBUS read: exception 2: illegal data address"},
      {"crc wrong", FromHex("01 03 04 42 F6 E9 79 00 00"), JobStatus::Kind::BadReply, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransactionIds ids;
    ScriptedGateway gateway([&c](const std::string&) { return c.reply; });
    const std::optional<ModbusReadResult> result = Read(gateway, LinkKind::Serial, {1, 0, 2}, ids);
    ASSERT_TRUE(result);
    EXPECT_EQ(gateway.framesSent(), std::vector<std::string>{modbus::RtuReadRequest(1, 0, 2)});
    EXPECT_EQ(result->status.kind, c.kind) << result->status.words;
    if (!c.words.empty()) {
      EXPECT_EQ(result->status.words, c.words);
    }
    // Its length ends the reply at once: no quiet gap is waited for.
    EXPECT_EQ(result->exchanges.at(0).elapsed, 10);
    EXPECT_EQ(ids.next(), 1);  // RTU has no transaction id
  }
}

TEST(RegisterLines, EachPairIsReadWithItsOwnChannelsFormatAndCoefficient) {
  gw::GatewayConfig config = test::SampleConfig();
  config.channels[0].dataFormats[4] = 0;  // variable 4 of channel 1: float, high word first
  config.channels[0].coefficients[3] = "2.000";
  config.channels[1].dataFormats[0] = 1;  // the current of channel 2: float, low word first
  // Registers 8-11: channel 1's variable 4, then channel 2's current; 123.456 in both orders.
  const std::vector<std::uint16_t> registers = {0x42F6, 0xE979, 0xE979, 0x42F6};
  const std::vector<RegisterLine> lines = RegisterLines(8, registers, config);

  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].channel, 0);
  EXPECT_EQ(lines[0].row.number, 40009);
  ASSERT_TRUE(lines[0].row.pair);
  EXPECT_EQ(lines[0].row.pair->valueIndex, 4);
  EXPECT_EQ(lines[0].row.pair->value, "123.456");
  EXPECT_EQ(lines[0].row.pair->coefficient, "2.000");
  EXPECT_EQ(lines[0].row.pair->unscaled, "61.728");
  EXPECT_FALSE(lines[1].row.pair);
  EXPECT_EQ(lines[2].channel, 1);
  ASSERT_TRUE(lines[2].row.pair);
  EXPECT_EQ(lines[2].row.pair->valueIndex, 0);
  EXPECT_EQ(lines[2].row.pair->value, "123.456");
  EXPECT_EQ(ChannelsOfRegisters(8, 4), (std::vector<int>{0, 1}));
  EXPECT_EQ(ChannelsOfRegisters(75, 10), (std::vector<int>{7}));  // none past the last channel
}

}  // namespace
}  // namespace kv::jobs
