// find against the simulator's pseudo-terminal, set to one rate and parity: found and confirmed
// at odd parity and several rates, with the options that reach it; even parity, which a Linux
// pseudo-terminal cannot carry, found at "none" with the gateway's own settings named; a silent
// gateway is exit 4, a port that does not exist exit 3.
#include <gtest/gtest.h>

#include <string>

#include "cli_process.h"
#include "support/sim_process.h"

namespace kv::cli::test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const QString kMissingPort = QStringLiteral("/dev/kv730r-no-such-port");

TEST(CliFind, FindsTheGatewayAtItsRateAndParityAndTellsHowToReachIt) {
  const struct {
    const char* baud;
    const char* parity;
    std::string found;  // the words of the find
    bool confirmed;
  } cases[] = {
      {"9600", "none", "found at 9600 none", true},
      {"19200", "odd", "found at 19200 odd", true},
      {"1200", "odd", "found at 1200 odd", true},
      {"38400", "even", "found at 38400 none", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.baud) + " " + c.parity);
    kv::test::SimProcess sim;
    ASSERT_TRUE(sim.start({"--no-tcp", "--rs485-baud", c.baud, "--rs485-parity", c.parity}))
        << sim.error();
    const QString device = QString::fromStdString(sim.device());
    const CliRun run = RunCli({"find", "--serial", kMissingPort, "--serial", device}, 120000);
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_TRUE(Has(run.out, sim.device() + ": " + c.found)) << run.out;
    EXPECT_EQ(Has(run.out, "confirmed by the gateway's settings"), c.confirmed) << run.out;
    if (!c.confirmed) {
      EXPECT_TRUE(Has(run.out, std::string("but the gateway's settings say ") + c.baud + " even"))
          << run.out;
    }
    EXPECT_TRUE(Has(run.out, kMissingPort.toStdString() + ": not opened: ")) << run.out;
    const std::string reach = "reach it with: --serial " + sim.device() + " --baud " +
                              (c.confirmed ? c.baud : std::string(c.baud)) + " --parity " +
                              (c.confirmed ? c.parity : "none");
    EXPECT_TRUE(Has(run.out, reach)) << run.out;
    if (c.confirmed) {
      // The options printed reach it.
      const CliRun read = RunCli(
          {"read", "--serial", device, "--baud", c.baud, "--parity", c.parity, "-o", "/dev/null"});
      EXPECT_EQ(read.exitCode, 0) << Describe(read);
    }
  }
}

TEST(CliFind, NothingAnsweringAndNoPortAreToldApart) {
  kv::test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--no-tcp", "--fault", "silent"})) << sim.error();
  const CliRun silent = RunCli({"find", "--serial", QString::fromStdString(sim.device())}, 120000);
  EXPECT_EQ(silent.exitCode, 4) << Describe(silent);
  EXPECT_TRUE(Has(silent.out, "nothing answered at any rate and parity")) << silent.out;

  const CliRun none = RunCli({"find", "--serial", kMissingPort});
  EXPECT_EQ(none.exitCode, 3) << Describe(none);
  EXPECT_TRUE(Has(none.out, "not opened: cannot open serial port")) << none.out;
}

}  // namespace
}  // namespace kv::cli::test
