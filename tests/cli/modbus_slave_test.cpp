// modbus --config FILE reads from the slave address FILE's system settings give, unless --slave
// says otherwise; a file that leaves it unknown, like no file, leaves slave 1. The simulator
// answers at its own slave address only, so an answer shows where the request went.
#include <gtest/gtest.h>

#include <QFile>

#include "cli_process.h"
#include "gateway/system_frames.h"

namespace kv::cli::test {
namespace {

class CliModbusSlave : public CliOnLink {
 protected:
  // A copy of `file` with its slave address edited.
  QString edited(const QString& file, const QString& name, const QByteArray& slaveAddress) {
    const QString copy = path(name);
    EXPECT_TRUE(QFile::copy(file, copy));
    EditFile(copy, "\"slaveAddress\": 9", "\"slaveAddress\": " + slaveAddress);
    return copy;
  }
  std::string header(int slave) const {
    return GetParam() == Link::Tcp ? "MODBUS TCP, unit " + std::to_string(slave) + ", "
                                   : "MODBUS RTU, slave " + std::to_string(slave) + ": ";
  }
};

TEST_P(CliModbusSlave, TheFilesSlaveAddressUnlessSlaveIsGiven) {
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  ASSERT_EQ(sim.ask(gw::SlaveAddressFrame(9)), "OK");
  const QString nine = readInto("gw.json");
  const QString other = edited(nine, "other.json", "23");
  const QString unknown = edited(nine, "unknown.json", "null");

  const struct {
    const char* name;
    int simSlave;
    QStringList options;
    int slave;  // the one that answers
  } cases[] = {
      {"the file's", 9, {"--config", nine}, 9},
      {"--slave over the file's", 9, {"--config", other, "--slave", "9"}, 9},
      {"a file that leaves it unknown", 1, {"--config", unknown}, 1},
      {"no file", 1, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(sim.ask(gw::SlaveAddressFrame(c.simSlave)), "OK");
    const CliRun run = RunCli(QStringList{"modbus", "--count", "2"} + c.options + link());
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_EQ(run.out.rfind(header(c.slave), 0), 0u) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Links, CliModbusSlave,
                         ::testing::ValuesIn(kv::test::LinksHere(Link::Pty, Link::Tcp)), LinkName);

}  // namespace
}  // namespace kv::cli::test
