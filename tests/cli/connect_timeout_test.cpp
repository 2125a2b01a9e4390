// A TCP connection that never completes: kv730r-cli gives up after its 5 s and says so, with the
// exit code of a link that cannot be opened. The far end is an address on a tun device in a
// network namespace of the test's own, which nobody reads, so the SYN goes nowhere; the namespace
// has no route out of the machine. Without user and network namespaces (or the ip tool) here, the
// test is skipped.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include "cli/exit_codes.h"
#include "cli_process.h"

namespace kv::cli::test {
namespace {

// In a fresh user and network namespace: the loopback and a tun device up, 198.18.0.1/24 on it,
// then the rest of the command line.
const QString kIsolatedNetwork = QStringLiteral(
    "PATH=/usr/sbin:/sbin:$PATH && ip link set lo up && ip tuntap add t0 mode tun && "
    "ip link set t0 up && ip addr add 198.18.0.1/24 dev t0");

// `script` in such a namespace with `arguments` as its $0, $1, ...; killed after `boundMs`.
// `ms`: how long it ran.
CliRun InIsolatedNetwork(const QString& script, const QStringList& arguments, int boundMs,
                         qint64* ms = nullptr) {
  QElapsedTimer elapsed;
  elapsed.start();
  const CliRun run = RunProgram(
      "unshare", QStringList{"-rn", "sh", "-c", kIsolatedNetwork + " && " + script} + arguments,
      boundMs);
  if (ms) *ms = elapsed.elapsed();
  return run;
}

TEST(CliConnectTimeout, AConnectionThatNeverCompletesEndsAfterFiveSecondsWithExit3) {
  const CliRun probe = InIsolatedNetwork("true", {}, 10000);
  if (probe.exitCode != 0) {
    GTEST_SKIP() << "no network namespace of our own here (unshare -rn with ip tuntap): exit "
                 << probe.exitCode << ": " << probe.err;
  }

  qint64 ms = 0;
  const CliRun run = InIsolatedNetwork("exec \"$0\" read --tcp 198.18.0.2:7000",
                                       {QStringLiteral(KV_CLI_PROGRAM)}, 30000, &ms);
  ASSERT_TRUE(run.finished) << "still connecting after 30 s";
  EXPECT_EQ(run.exitCode, kLinkUnavailable) << Describe(run);
  EXPECT_EQ(run.err, "kv730r-cli: cannot connect to 198.18.0.2:7000: no connection within 5 s\n");
  EXPECT_EQ(run.out, "");
  // It waited for the connection rather than failing at once.
  EXPECT_GE(ms, 4500) << Describe(run);
}

}  // namespace
}  // namespace kv::cli::test
