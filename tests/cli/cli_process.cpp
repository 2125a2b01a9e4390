/*
 * Runs a program, usually the built CLI, as a child process under a time bound and gathers its
 * exit code, standard output and standard error into a CliRun. Start and Finish split each run so
 * that RunClis can launch every process before waiting on any, with all of them sharing one
 * deadline. When a program does not start, Finish is skipped, so `finished` stays false,
 * `exitCode` stays -1 and `err` holds the reason. CliOnLink replaces its simulator on request and
 * picks the link options from the test parameter.
 */
#include "cli_process.h"

#include <QFile>
#include <QDeadlineTimer>
#include <QProcess>

namespace kv::cli::test {

namespace {

// Started, or the reason it did not start in `run.err`.
bool Start(QProcess& process, const QString& program, const QStringList& arguments, CliRun& run) {
  process.start(program, arguments);
  // Ten seconds to start; failing that, the caller skips Finish entirely.
  if (process.waitForStarted(10000)) return true;
  run.err = program.toStdString() + " did not start: " + process.errorString().toStdString();
  return false;
}

void Finish(QProcess& process, int boundMs, CliRun& run) {
  // False here means the bound ran out, and `finished` tells Describe to say "not finished".
  run.finished = process.waitForFinished(boundMs);
  if (!run.finished) {
    // The short wait after the kill lets the process end before its output and exit status are
    // read below.
    process.kill();
    process.waitForFinished(5000);
  }
  // A killed or crashed process gives -1, because its exit code would mean nothing.
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
}

}  // namespace

CliRun RunProgram(const QString& program, const QStringList& arguments, int boundMs) {
  QProcess process;
  CliRun run;
  if (Start(process, program, arguments, run)) Finish(process, boundMs, run);
  return run;
}

std::vector<CliRun> RunClis(const std::vector<QStringList>& argumentLists, int boundMs) {
  std::vector<CliRun> runs(argumentLists.size());
  std::vector<QProcess> processes(argumentLists.size());
  std::vector<bool> started(argumentLists.size());
  for (std::size_t i = 0; i < argumentLists.size(); ++i)
    started[i] = Start(processes[i], QStringLiteral(KV_CLI_PROGRAM), argumentLists[i], runs[i]);
  // Each has its bound from the start of all: the later ones ran meanwhile.
  QDeadlineTimer deadline(boundMs);
  for (std::size_t i = 0; i < argumentLists.size(); ++i)
    if (started[i]) Finish(processes[i], static_cast<int>(deadline.remainingTime()), runs[i]);
  return runs;
}

CliRun RunCli(const QStringList& arguments, int boundMs) {
  return RunProgram(QStringLiteral(KV_CLI_PROGRAM), arguments, boundMs);
}

std::string Describe(const CliRun& run) {
  return (run.finished ? "exit " + std::to_string(run.exitCode) : std::string("not finished")) +
         "\nstdout:\n" + run.out + "stderr:\n" + run.err;
}

void EditFile(const QString& path, const QByteArray& what, const QByteArray& with) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QByteArray text = file.readAll();
  file.close();
  // Exactly one match is required, so an edit that hits no setting, or several, fails the test
  // instead of changing the wrong one.
  ASSERT_EQ(text.count(what), 1) << what.toStdString();
  text.replace(what, with);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // A short write would leave a truncated file, so the whole text must be written.
  ASSERT_EQ(file.write(text), text.size());
}

std::string LinkName(const ::testing::TestParamInfo<Link>& info) {
  return info.param == Link::Pty ? "PseudoTerminal" : "Tcp";
}

void CliOnLink::startSim(const QStringList& options) {
  // Stopping first lets a test body call startSim to replace the simulator that SetUp already
  // started.
  sim.stop();
  ASSERT_TRUE(sim.start(options)) << sim.error();
  ASSERT_TRUE(folder_.isValid());
}

QStringList CliOnLink::link() const {
  if (GetParam() == Link::Pty) return {"--serial", QString::fromStdString(sim.device())};
  return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim.port())};
}

QString CliOnLink::path(const QString& name) const { return folder_.filePath(name); }

QString CliOnLink::readInto(const QString& name) {
  const QString file = path(name);
  // Only an EXPECT, so the path comes back even when the read failed, and the caller's next use of
  // the file shows the failure.
  const CliRun run = RunCli(QStringList{"read", "-o", file} + link());
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  return file;
}

}  // namespace kv::cli::test
