// kv730r-cli as the technician runs it: a process with arguments, its exit code and what it
// wrote, never waited for longer than a bound; and a simulator to run it against on either link.
#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "support/sim_process.h"
#include "support/test_links.h"

namespace kv::cli::test {

struct CliRun {
  bool finished = false;  // within the bound; else it was killed
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `program`; it is killed after `boundMs`.
CliRun RunProgram(const QString& program, const QStringList& arguments, int boundMs);
// Runs the built kv730r-cli; it is killed after `boundMs`.
CliRun RunCli(const QStringList& arguments, int boundMs = 60000);
// Runs kv730r-cli once for each list of arguments, side by side, each killed after `boundMs`:
// for commands that mostly wait on the gateway's time-outs.
std::vector<CliRun> RunClis(const std::vector<QStringList>& argumentLists, int boundMs = 60000);

// "exit 1, stdout: ..., stderr: ..." for failure messages.
std::string Describe(const CliRun& run);

// Replaces the one occurrence of `what` in the file's text, as an editor would; fails the test
// when it does not occur exactly once.
void EditFile(const QString& path, const QByteArray& what, const QByteArray& with);

enum class Link { Pty, Tcp };
std::string LinkName(const ::testing::TestParamInfo<Link>& info);

// A fresh simulator per test, reached over the link of the test's parameter.
class CliOnLink : public ::testing::TestWithParam<Link> {
 protected:
  // Starts the simulator with `options` (a fault, say); SetUp starts it without.
  void startSim(const QStringList& options = {});
  void SetUp() override { startSim(); }

  // The link options: "--serial DEVICE" or "--tcp 127.0.0.1:PORT".
  QStringList link() const;
  // A path in a folder of the test's own.
  QString path(const QString& name) const;
  // Reads the gateway into `name` and returns the path.
  QString readInto(const QString& name);

  kv::test::SimProcess sim;
  QTemporaryDir folder_;
};

}  // namespace kv::cli::test
